/*
 * Implements the window port on a GTK window and watches the web view's mouse events for it. Each
 * button press is remembered, because a request to drag the window arrives later as a call from
 * the page and needs the press's button, position and time. Presses and movements near the edges
 * are tested with resize_edge to start a resize or swap the cursor. The view, host and
 * subscriptions are borrowed and must outlive the port, whereas the window may be destroyed first.
 */
#include "shell/window_controls_gtk.hpp"

#include "shell/dialogs_gtk.hpp"
#include "shell/drag_drop_gtk.hpp"
#include "shell/gobject.hpp"

namespace ardel::shell {
namespace {

// How close to the window's edge a press starts a resize, in logical pixels.
constexpr int kResizeBorder = 5;
// GDK's modifier state has masks for buttons 1 to 5 only, so a higher button can't be tested in
// button_held.
constexpr guint kHighestMaskedButton = 5;

// What GTK needs to begin a move after the event itself is gone. The position is relative to the
// screen's root, not to the view.
struct Press {
  guint button = 0;
  gint x_root = 0, y_root = 0;
  guint32 time = 0;
};

GdkWindowEdge gdk_edge(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::NorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
    case WindowEdge::North:
      return GDK_WINDOW_EDGE_NORTH;
    case WindowEdge::NorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case WindowEdge::West:
      return GDK_WINDOW_EDGE_WEST;
    case WindowEdge::East:
      return GDK_WINDOW_EDGE_EAST;
    case WindowEdge::SouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case WindowEdge::South:
      return GDK_WINDOW_EDGE_SOUTH;
    case WindowEdge::SouthEast:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
  // Reached only by a value outside the enumeration, since every edge returns above.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

const char* cursor_name(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::NorthWest:
      return "nw-resize";
    case WindowEdge::North:
      return "n-resize";
    case WindowEdge::NorthEast:
      return "ne-resize";
    case WindowEdge::West:
      return "w-resize";
    case WindowEdge::East:
      return "e-resize";
    case WindowEdge::SouthWest:
      return "sw-resize";
    case WindowEdge::South:
      return "s-resize";
    case WindowEdge::SouthEast:
      return "se-resize";
  }
  return "default";
}

class GtkWindowPort final : public WindowPort {
 public:
  GtkWindowPort(GtkWindow* window, WebKitWebView* view, Host& host, EventSubscriptions& events)
      : window_(window), view_(view), events_(events), drops_(view, host) {
    // GTK writes null into window_ through this address when the window goes, which is why the
    // methods test it before use.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  }
  ~GtkWindowPort() override {
    // Removes every handler registered with this object as its data; the view can live on and
    // would otherwise call into a destroyed port.
    g_signal_handlers_disconnect_by_data(view_, this);
    if (window_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  // The weak pointer and the signal handlers hold this object's address, so it can't be copied to
  // another place.
  GtkWindowPort(const GtkWindowPort&) = delete;
  GtkWindowPort& operator=(const GtkWindowPort&) = delete;

  void minimize() override {
    if (window_ != nullptr) gtk_window_iconify(window_);
  }
  void toggle_maximize() override {
    if (window_ == nullptr) return;
    if (gtk_window_is_maximized(window_))
      gtk_window_unmaximize(window_);
    else
      gtk_window_maximize(window_);
  }
  void internal_toggle_maximize() override {
    if (window_ != nullptr && gtk_window_get_resizable(window_)) toggle_maximize();
  }
  void close() override {
    // Asks for a close as the title bar's button does, instead of destroying the window directly.
    if (window_ != nullptr) gtk_window_close(window_);
  }

  std::optional<std::string> start_dragging() override {
    if (window_ == nullptr || !press_ || !button_held(press_->button))
      return std::string("No mouse button is pressed to drag the window with.");
    gtk_window_begin_move_drag(window_, static_cast<gint>(press_->button), press_->x_root, press_->y_root,
                               press_->time);
    // One press starts at most one drag: a second request gets the error text until the button is
    // pressed again.
    press_.reset();
    return std::nullopt;
  }

  void open_dialog(const OpenDialogOptions& options, DialogDone done) override {
    show_open_dialog(window_, options, std::move(done));
  }

  EventSubscriptions& events() override { return events_; }

 private:
  // Whether the pointer still holds the button down: a drag started after its release
  // would follow the pointer until the next click.
  static bool button_held(guint button) {
    // Button 0 would make the shift below negative, and buttons above 5 have no mask.
    if (button == 0 || button > kHighestMaskedButton) return false;
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    GdkModifierType mask{};
    // Asks for the pointer's state now, because releases aren't recorded in press_.
    gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &mask);
    // The masks are consecutive bits: button 1 shifts by 0, and button 3 shifts by 2 to give
    // GDK_BUTTON3_MASK.
    return (mask & (GDK_BUTTON1_MASK << (button - 1))) != 0;
  }

  std::optional<WindowEdge> edge_at(double x, double y) const {
    // A fixed-size or maximized window has no resize edges, so its border presses go to the page.
    if (window_ == nullptr || !gtk_window_get_resizable(window_) || gtk_window_is_maximized(window_))
      return std::nullopt;
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(view_), &area);
    return resize_edge(x, y, area.width, area.height, kResizeBorder);
  }

  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& self = *static_cast<GtkWindowPort*>(data);
    // A double click also sends a GDK_2BUTTON_PRESS event, which must not replace the stored press
    // or start a resize.
    if (event->type != GDK_BUTTON_PRESS) return FALSE;
    self.press_ =
        Press{event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time};
    // Every button is stored for a later drag, but only the primary one can resize. Returning
    // FALSE lets the web view handle the press as usual.
    const auto edge = event->button == GDK_BUTTON_PRIMARY ? self.edge_at(event->x, event->y) : std::nullopt;
    if (!edge) return FALSE;
    gtk_window_begin_resize_drag(self.window_, gdk_edge(*edge), static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;  // the page never sees a press that resizes
  }

  // Shows the resize cursor along the edges; the page's own cursor everywhere else.
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto& self = *static_cast<GtkWindowPort*>(data);
    const auto edge = self.edge_at(event->x, event->y);
    // Nothing is done while the pointer stays in the same zone, so the page can change its own
    // cursor freely inside.
    if (edge == self.cursor_edge_) return FALSE;
    // The cursor is saved only on entering from the inside. In an 800 by 600 view, moving to (3,
    // 300) saves it and shows the west cursor; going on to (3, 2) shows north-west without saving,
    // since the current cursor is then the port's own; (100, 100) puts the saved one back.
    if (!self.cursor_edge_) {
      GdkCursor* current = gdk_window_get_cursor(event->window);
      // gdk_window_get_cursor lends its result, so a reference is taken to keep it alive while
      // replaced. Null means the window inherits its parent's cursor, and restoring null brings
      // that back.
      self.page_cursor_ = current != nullptr ? retain(current) : nullptr;
    }
    self.cursor_edge_ = edge;
    if (edge) {
      GRef<GdkCursor> cursor =
          adopt(gdk_cursor_new_from_name(gdk_window_get_display(event->window), cursor_name(*edge)));
      gdk_window_set_cursor(event->window, cursor.get());
    } else {
      gdk_window_set_cursor(event->window, self.page_cursor_.get());
      self.page_cursor_.reset();
    }
    return FALSE;
  }

  // A new document starts without listeners.
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // Cleared at commit and not when loading starts, because until then the old document is still
    // shown and may be listening.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkWindowPort*>(data)->events_.clear();
  }

  GtkWindow* window_;  // weak: none once GTK destroyed the window
  WebKitWebView* view_;
  EventSubscriptions& events_;
  DragDrop drops_;
  std::optional<Press> press_;  // the last button press in the page
  std::optional<WindowEdge> cursor_edge_;
  GRef<GdkCursor> page_cursor_;  // the page's cursor while an edge cursor replaces it
};

}  // namespace

std::unique_ptr<WindowPort> make_window_port(GtkWindow* window, WebKitWebView* view, Host& host,
                                             EventSubscriptions& events) {
  return std::make_unique<GtkWindowPort>(window, view, host, events);
}

}  // namespace ardel::shell
