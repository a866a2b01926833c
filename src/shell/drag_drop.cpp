/*
 * Turns GTK's drag signals on the web view into the page's four drag events. The first motion
 * moves the stage from None to Entering and asks for the URIs; their arrival sends enter and moves
 * it to Over, where further motions send over. A drop moves to Dropping and asks for the URIs
 * again, and their arrival sends the drop event and returns to None. A leave is held back for one
 * turn of the loop, so a drop or a new motion can cancel it. Drags that are not ours pass through
 * untouched.
 */
#include "shell/drag_drop_gtk.hpp"

#include <nlohmann/json.hpp>

#include "shell/gobject.hpp"
#include "shell/operation_args.hpp"

namespace ardel::shell {
namespace {

constexpr char kUriListTarget[] = "text/uri-list";

nlohmann::ordered_json position(int x, int y) { return {{"x", x}, {"y", y}}; }

}  // namespace

// g_filename_from_uri gives null for anything but a valid "file:" URI, which skips it. It also
// undoes percent escapes, so "a%20b.pdf" arrives as "a b.pdf".
std::vector<std::string> dropped_paths(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const auto& uri : uris) {
    GString path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

std::string drag_payload(const std::vector<std::string>& paths, int x, int y) {
  return json_text(nlohmann::ordered_json{{"paths", paths}, {"position", position(x, y)}});
}

std::string drag_position_payload(int x, int y) {
  return json_text(nlohmann::ordered_json{{"position", position(x, y)}});
}

// The handlers get the raw `this`. The class cannot be copied or moved, so the address holds until
// the destructor.
DragDrop::DragDrop(WebKitWebView* view, Host& host) : view_(view), host_(host) {
  g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
}

// Both the signals and a waiting leave carry `this`, so both have to go before the object does.
DragDrop::~DragDrop() {
  g_signal_handlers_disconnect_by_data(view_, this);
  cancel_leave();
}

// Files from another program; a drag from the page itself (a link, a picture) is WebKit's.
bool DragDrop::ours(GdkDragContext* context) const {
  // The source widget is set only for drags that began in this program.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  const GdkAtom uri_list = gdk_atom_intern_static_string(kUriListTarget);
  for (GList* at = gdk_drag_context_list_targets(context); at != nullptr; at = at->next)
    if (GDK_POINTER_TO_ATOM(at->data) == uri_list) return true;
  return false;
}

// The id is cleared so that a source is never removed twice; 0 means no leave is waiting.
void DragDrop::cancel_leave() {
  if (leave_source_ != 0) g_source_remove(leave_source_);
  leave_source_ = 0;
}

gboolean DragDrop::on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer data) {
  auto& self = *static_cast<DragDrop*>(data);
  // FALSE lets WebKit's own handler take the drag.
  if (!self.ours(context)) return FALSE;
  // The pointer is back before the held leave ran, so the drag goes on in its present stage and no
  // second enter is sent.
  self.cancel_leave();
  if (self.stage_ == Stage::None) {
    // The paths arrive with the data; enter is sent from there.
    self.stage_ = Stage::Entering;
    // The answer comes later through on_data. Motions until then find the stage at Entering and
    // send nothing.
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriListTarget), time);
  } else if (self.stage_ == Stage::Over) {
    self.host_.emit(kDragOverEvent, drag_position_payload(x, y));
  }
  // GTK expects a status for each motion that a handler claims with TRUE.
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

// GTK sends leave before every drop too; the leave waits one turn of the loop so that a
// drop can cancel it.
void DragDrop::on_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data) {
  auto& self = *static_cast<DragDrop*>(data);
  if (!self.ours(context) || self.stage_ == Stage::None) return;
  // Our handler runs before WebKit's built-in one, so stopping the signal here keeps WebKit from
  // seeing a leave for a drag it was never shown.
  g_signal_stop_emission_by_name(self.view_, "drag-leave");
  self.cancel_leave();
  self.leave_source_ = g_idle_add(on_left, data);
}

gboolean DragDrop::on_left(gpointer data) {
  auto& self = *static_cast<DragDrop*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id must be forgotten first; otherwise
  // cancel_leave would try to remove a source that is gone.
  self.leave_source_ = 0;
  if (self.stage_ == Stage::Dropping) return G_SOURCE_REMOVE;
  self.stage_ = Stage::None;
  self.host_.emit(kDragLeaveEvent, "null");
  return G_SOURCE_REMOVE;
}

// TRUE claims the drop, which obliges us to call gtk_drag_finish; on_data does so once the URIs
// are there.
gboolean DragDrop::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto& self = *static_cast<DragDrop*>(data);
  if (!self.ours(context)) return FALSE;
  self.cancel_leave();
  self.stage_ = Stage::Dropping;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriListTarget), time);
  return TRUE;
}

void DragDrop::on_data(GtkWidget*, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint,
                       guint time, gpointer data) {
  auto& self = *static_cast<DragDrop*>(data);
  // We ask for data in Entering and Dropping alone. In None, the drag may have left before its
  // data came.
  if (!self.ours(context) || self.stage_ == Stage::None || self.stage_ == Stage::Over) return;
  g_signal_stop_emission_by_name(self.view_, "drag-data-received");
  std::vector<std::string> uris;
  // Null when the selection holds no URIs; the event then carries an empty list of paths.
  if (gchar** list = gtk_selection_data_get_uris(selection)) {
    for (gchar** at = list; *at != nullptr; ++at) uris.emplace_back(*at);
    g_strfreev(list);
  }
  const auto paths = dropped_paths(uris);
  // Data for an enter must not finish the drag, which is still under way.
  if (self.stage_ == Stage::Entering) {
    self.stage_ = Stage::Over;
    self.host_.emit(kDragEnterEvent, drag_payload(paths, x, y));
    return;
  }
  self.stage_ = Stage::None;
  self.host_.emit(kDragDropEvent, drag_payload(paths, x, y));
  // Success, and no request that the source delete its files: they were copied, not moved.
  gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace ardel::shell
