// Offers files as a drag source, as a file manager would: a small window whose whole area
// starts a drag carrying the files' URIs. It runs until it is killed, and tells its drag's
// progress on stdout, a line each: "begin", "accepted" (the target takes the drop where the
// pointer is), "refused" (it no longer does), "data" (the target read the URIs) and "end".
//
//   e2e_drag_source X Y PATH...

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtk/gtk.h>

namespace {

constexpr int kSide = 120;

void tell(const char* step) {
  std::printf("%s\n", step);
  static_cast<void>(std::fflush(stdout));  // the test reading it is the only one to tell
}

void on_action_changed(GdkDragContext*, GdkDragAction action, gpointer) {
  tell(action != 0 ? "accepted" : "refused");
}

void on_drag_begin(GtkWidget*, GdkDragContext* context, gpointer) {
  g_signal_connect(context, "action-changed", G_CALLBACK(on_action_changed), nullptr);
  tell("begin");
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) { tell("end"); }
constexpr char kTitle[] = "ardel-drag-source";

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uris) {
  gtk_selection_data_set_uris(data, static_cast<gchar**>(uris));
  tell("data");
}

// A drag dropped nowhere would slide its icon back over this window for half a second,
// swallowing the next press; handling the failure here skips that animation.
gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) { return TRUE; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: e2e_drag_source X Y PATH...\n");
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "e2e_drag_source: no display\n");
    return 1;
  }
  std::vector<gchar*> uris;
  for (int i = 3; i < argc; ++i) uris.push_back(g_filename_to_uri(argv[i], nullptr, nullptr));
  uris.push_back(nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kTitle);
  gtk_window_set_default_size(GTK_WINDOW(window), kSide, kSide);
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("files"));
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_drag_data_get), uris.data());
  g_signal_connect(area, "drag-failed", G_CALLBACK(on_drag_failed), nullptr);
  g_signal_connect(area, "drag-begin", G_CALLBACK(on_drag_begin), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  for (gchar* uri : uris) g_free(uri);
  return 0;
}
