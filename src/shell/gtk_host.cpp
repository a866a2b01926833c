#include "shell/gtk_host.hpp"

#include <nlohmann/json.hpp>

#include "shell/gobject.hpp"

namespace ardel::shell {
namespace {

struct PendingEvent {
  GRef<WebKitWebView> view;
  std::string script;
};

gboolean run_event(gpointer data) {
  auto* event = static_cast<PendingEvent*>(data);
  webkit_web_view_evaluate_javascript(event->view.get(), event->script.c_str(),
                                      static_cast<gssize>(event->script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

void free_event(gpointer data) { delete static_cast<PendingEvent*>(data); }

std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> launch(const std::string& uri) {
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) return std::nullopt;
  GErrorPtr error(raw);
  return std::string(error ? error->message : "cannot open " + uri);
}

}  // namespace

std::string GtkHost::event_script(std::string_view event, std::string_view payload_json) {
  // The payload travels as a JSON string read back with JSON.parse, so no text of it is
  // ever run as script.
  return "window.__ardelEvents && window.__ardelEvents.emit(" + json_string(event) + ", JSON.parse(" +
         json_string(payload_json) + "));";
}

void GtkHost::emit(std::string_view event, std::string payload_json) {
  if (!subscriptions_.listened(event)) return;
  auto* pending = new PendingEvent{retain(view_), event_script(event, payload_json)};
  // Queued for the main loop from any thread, never run inline (see PendingCall::post).
  g_idle_add_full(G_PRIORITY_DEFAULT, run_event, pending, free_event);
}

// A folder that does not resolve is skipped without an error.
void GtkHost::allow_asset_folder(const std::filesystem::path& folder) { asset_scope_.allow(folder); }

void GtkHost::forbid_asset_folder(const std::filesystem::path& folder) { asset_scope_.forbid(folder); }

std::optional<std::string> GtkHost::open_url(std::string_view url) { return launch(std::string(url)); }

std::optional<std::string> GtkHost::open_path(const std::filesystem::path& path) {
  GRef<GFile> file = adopt(g_file_new_for_path(path.c_str()));
  GString uri(g_file_get_uri(file.get()));
  return launch(uri.get());
}

}  // namespace ardel::shell
