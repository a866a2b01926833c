#pragma once
// The GTK side of file drags onto the web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/bridge.hpp"
#include "shell/drag_drop.hpp"

namespace ardel::shell {

// Watches one web view for file drags while it lives. Main thread only.
class DragDrop {
 public:
  DragDrop(WebKitWebView* view, Host& host);
  ~DragDrop();
  DragDrop(const DragDrop&) = delete;
  DragDrop& operator=(const DragDrop&) = delete;

 private:
  enum class Stage { None, Entering, Over, Dropping };

  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer data);
  static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer data);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer data);
  static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
                      gpointer data);
  static gboolean on_left(gpointer data);
  bool ours(GdkDragContext* context) const;
  void cancel_leave();

  WebKitWebView* view_;
  Host& host_;
  Stage stage_ = Stage::None;
  guint leave_source_ = 0;  // a leave that a drop may still cancel
};

}  // namespace ardel::shell
