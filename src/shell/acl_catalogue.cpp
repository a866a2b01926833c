/*
 * Holds the fixed table that ties each area's permission prefix to its operations. Names are
 * stored bare and with underscores; the code that resolves permissions adds the operation prefix
 * and compares the hyphenated form. Whether a name comes with the area's default permission or
 * must be asked for singly depends only on which of the two sets its list fills in the table.
 */
#include "shell/acl_catalogue.hpp"

namespace ardel::shell::acl {
namespace {

// This list is a default set of a core area, so a name added here is at once granted by both
// "core:app:default" and "core:default".
constexpr std::string_view kApp[] = {"name",
                                     "version",
                                     "identifier",
                                     "shell_version",
                                     "bundle_type",
                                     "supports_multiple_windows",
                                     "register_listener",
                                     "remove_listener"};
// As an example of the naming, "emit_to" is granted alone by "core:event:allow-emit-to" and
// becomes the operation "shell.event.emit_to".
constexpr std::string_view kEvent[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view kImage[] = {"from_bytes", "from_path", "new", "rgba", "size"};
// "new" is also listed for images and the tray. The operation prefix keeps them apart, as in
// "shell.menu.new" and "shell.tray.new", so names need to be unique only within their area.
constexpr std::string_view kMenu[] = {"new",
                                      "create_default",
                                      "append",
                                      "prepend",
                                      "insert",
                                      "remove",
                                      "remove_at",
                                      "items",
                                      "get",
                                      "popup",
                                      "text",
                                      "set_text",
                                      "is_checked",
                                      "set_checked",
                                      "is_enabled",
                                      "set_enabled",
                                      "set_accelerator",
                                      "set_icon",
                                      "set_as_app_menu",
                                      "set_as_window_menu",
                                      "set_as_help_menu_for_nsapp",
                                      "set_as_windows_menu_for_nsapp"};
constexpr std::string_view kPath[] = {"basename", "dirname",   "extname", "is_absolute",
                                      "join",     "normalize", "resolve", "resolve_directory"};
// This "close" is part of "core:default", unlike the window's "close", which has to be granted by
// name.
constexpr std::string_view kResources[] = {"close"};
constexpr std::string_view kTray[] = {"new",
                                      "get_by_id",
                                      "remove_by_id",
                                      "set_icon",
                                      "set_icon_as_template",
                                      "set_icon_with_as_template",
                                      "set_menu",
                                      "set_show_menu_on_left_click",
                                      "set_temp_dir_path",
                                      "set_title",
                                      "set_tooltip",
                                      "set_visible"};
constexpr std::string_view kWebview[] = {"get_all_webviews", "internal_toggle_devtools", "webview_position",
                                         "webview_size"};
// Despite the list's name, not every entry is a query: "internal_toggle_maximize" is here too and
// so comes with the default set, while "toggle_maximize" is among the actions below and does not.
constexpr std::string_view kWindowQueries[] = {"get_all_windows",
                                               "title",
                                               "theme",
                                               "scale_factor",
                                               "inner_position",
                                               "outer_position",
                                               "inner_size",
                                               "outer_size",
                                               "current_monitor",
                                               "primary_monitor",
                                               "available_monitors",
                                               "monitor_from_point",
                                               "cursor_position",
                                               "is_fullscreen",
                                               "is_minimized",
                                               "is_maximized",
                                               "is_focused",
                                               "is_decorated",
                                               "is_resizable",
                                               "is_maximizable",
                                               "is_minimizable",
                                               "is_closable",
                                               "is_visible",
                                               "is_enabled",
                                               "is_always_on_top",
                                               "internal_toggle_maximize",
                                               "activity_name",
                                               "scene_identifier"};
// Kept out of the default set: a capability with only "core:default" cannot close the window until
// it also lists "core:window:allow-close".
constexpr std::string_view kWindowActions[] = {"close", "minimize", "toggle_maximize", "start_dragging"};
constexpr std::string_view kDialog[] = {"open"};
// "open_url" must keep this spelling. Its permission "opener:allow-open-url" is the one name the
// resolver lets carry a URL scope, and after a renaming here that permission would be unknown.
constexpr std::string_view kOpener[] = {"open_url", "reveal_item_in_dir"};
// A default set outside the core areas: "updater:default" grants all four operations,
// "core:default" none of them.
constexpr std::string_view kUpdater[] = {"check", "download", "install", "download_and_install"};

// Permission prefixes have no trailing colon, since the resolver expects ":default" or ":allow-"
// right after them. Operation prefixes do end in a dot, because the name is appended directly. The
// flag decides membership in "core:default", which takes only the first of the two sets; an empty
// first set means the area has no default permission.
constexpr Area kAreas[] = {
    {"core:app", "shell.app.", true, kApp, {}},
    {"core:event", "shell.event.", true, kEvent, {}},
    {"core:image", "shell.image.", true, kImage, {}},
    {"core:menu", "shell.menu.", true, kMenu, {}},
    {"core:path", "shell.path.", true, kPath, {}},
    {"core:resources", "shell.resources.", true, kResources, {}},
    {"core:tray", "shell.tray.", true, kTray, {}},
    {"core:webview", "shell.webview.", true, kWebview, {}},
    {"core:window", "shell.window.", true, kWindowQueries, kWindowActions},
    {"dialog", "shell.dialog.", false, {}, kDialog},
    {"opener", "shell.opener.", false, {}, kOpener},
    {"updater", "shell.updater.", false, kUpdater, {}},
};

}  // namespace

// The span views a constant array of static lifetime, so callers may keep it and the names in it
// for as long as the program runs.
std::span<const Area> catalogue() { return kAreas; }

}  // namespace ardel::shell::acl
