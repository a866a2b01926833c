#pragma once
// What commands ask of the window: events to the page, the asset scope, the opener.

#include <filesystem>

#include <webkit2/webkit2.h>

#include "shell/asset_protocol.hpp"
#include "shell/event_hub.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {

class GtkHost final : public Host {
 public:
  GtkHost(WebKitWebView* view, AssetScope& scope) : view_(view), asset_scope_(scope) {}

  void emit(std::string_view event, std::string payload_json) override;
  void allow_asset_folder(const std::filesystem::path& folder) override;
  void forbid_asset_folder(const std::filesystem::path& folder) override;
  std::optional<std::string> open_url(std::string_view url) override;
  std::optional<std::string> open_path(const std::filesystem::path& path) override;

  // What the page listens to; other events are not sent.
  EventSubscriptions& subscriptions() { return subscriptions_; }

  // The script that hands one event to the page's event hub.
  static std::string event_script(std::string_view event, std::string_view payload_json);

 private:
  WebKitWebView* view_;  // lives as long as the window, which outlives this host's use
  EventSubscriptions subscriptions_;
  AssetScope& asset_scope_;  // the app's, which outlives this host
};

}  // namespace ardel::shell
