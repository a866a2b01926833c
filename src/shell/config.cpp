/*
 * Reads the embedded JSON configuration into typed settings and assembles the application's
 * context from it. The helpers report a bad setting by throwing ConfigError, which
 * parse_app_config turns into an error text, so callers get a value or a message. The context is
 * built only after the configuration, icon, start document and capability have each passed their
 * check.
 */
#include <nlohmann/json.hpp>

#include "shell/embedded.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

using Json = nlohmann::ordered_json;

// Reading fails with the path of the offending setting.
struct ConfigError {
  // The complete message for the caller. The type does not derive from std::exception, so it needs
  // a handler of its own.
  std::string text;
};

// "window" and "title" give "window.title"; a top-level key has an empty path and stands alone.
std::string joined(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}

// The reference points into the given object, so the parsed root must outlive it. Both a parent
// that is no object and an absent key throw, which makes each setting read through here mandatory.
const Json& member(const Json& object, std::string_view path, std::string_view key) {
  if (!object.is_object())
    throw ConfigError{(path.empty() ? std::string("the configuration") : std::string(path)) + " is not an object"};
  const auto it = object.find(key);
  if (it == object.end()) throw ConfigError{"missing setting " + joined(path, key)};
  return *it;
}

template <class T>
T read(const Json& object, std::string_view path, std::string_view key) {
  const Json& value = member(object, path, key);
  try {
    return value.get<T>();
  } catch (const nlohmann::json::exception&) {
    // The library's own exception does not carry the dotted path, so it is replaced by one that
    // does.
    throw ConfigError{"setting " + joined(path, key) + " has the wrong type"};
  }
}

Rgba parse_colour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') throw ConfigError{"window.background is not #RRGGBB"};
  // Reads two hex digits at the given index. "#1A2B3C" gives 26, 43 and 60 from indexes 1, 3 and
  // 5; alpha is fixed at 255.
  const auto channel = [&](std::size_t at) {
    return static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16));
  };
  try {
    return Rgba{channel(1), channel(3), channel(5), 0xFF};
  } catch (const std::exception&) {
    throw ConfigError{"window.background is not #RRGGBB"};
  }
}

// Settings are read in order and the first bad one ends the parse, so one error is reported at a
// time.
WindowConfig parse_window(const Json& w) {
  constexpr std::string_view p = "window";
  WindowConfig c;
  c.label = read<std::string>(w, p, "label");
  c.url = read<std::string>(w, p, "url");
  c.title = read<std::string>(w, p, "title");
  c.width = read<int>(w, p, "width");
  c.height = read<int>(w, p, "height");
  c.min_width = read<int>(w, p, "minWidth");
  c.min_height = read<int>(w, p, "minHeight");
  c.decorations = read<bool>(w, p, "decorations");
  c.background = parse_colour(read<std::string>(w, p, "background"));
  c.resizable = read<bool>(w, p, "resizable");
  c.closable = read<bool>(w, p, "closable");
  c.visible = read<bool>(w, p, "visible");
  c.focus = read<bool>(w, p, "focus");
  c.focusable = read<bool>(w, p, "focusable");
  c.fullscreen = read<bool>(w, p, "fullscreen");
  c.maximized = read<bool>(w, p, "maximized");
  c.transparent = read<bool>(w, p, "transparent");
  c.always_on_top = read<bool>(w, p, "alwaysOnTop");
  c.always_on_bottom = read<bool>(w, p, "alwaysOnBottom");
  c.visible_on_all_workspaces = read<bool>(w, p, "visibleOnAllWorkspaces");
  c.skip_taskbar = read<bool>(w, p, "skipTaskbar");
  c.javascript = read<bool>(w, p, "javascript");
  c.autofill = read<bool>(w, p, "autofill");
  c.incognito = read<bool>(w, p, "incognito");
  // With both minimums above zero and the size at least as large, the width and height are
  // positive too. A width of 800 with a minWidth of 900 is refused.
  if (c.width < c.min_width || c.height < c.min_height || c.min_width <= 0 || c.min_height <= 0)
    throw ConfigError{"window size is below its minimum size"};
  return c;
}

// Each directive is a list with its name first: ["img-src", "asset:", "data:"] becomes the name
// img-src with two sources. The order is kept, repeated names are not merged, and a name alone
// gives a directive without sources.
Policy parse_policy(const Json& list) {
  if (!list.is_array()) throw ConfigError{"security.csp is not a list"};
  Policy policy;
  for (const auto& item : list) {
    // The emptiness test has to come before item[0], which must not be read from an empty list.
    if (!item.is_array() || item.empty() || !item[0].is_string())
      throw ConfigError{"security.csp holds a directive without a name"};
    PolicyDirective directive{item[0].get<std::string>(), {}};
    for (std::size_t i = 1; i < item.size(); ++i) {
      if (!item[i].is_string()) throw ConfigError{"security.csp " + directive.name + " holds a non-text source"};
      directive.sources.push_back(item[i].get<std::string>());
    }
    policy.push_back(std::move(directive));
  }
  return policy;
}

}  // namespace

// Keys that are not asked for are ignored. Settings are copied into the result, so nothing in it
// refers to the JSON tree, which ends with the try block.
Expected<AppConfig, std::string> parse_app_config(std::string_view json_text) {
  try {
    const Json root = Json::parse(json_text);
    AppConfig c;
    c.product_name = read<std::string>(root, "", "productName");
    c.version = read<std::string>(root, "", "version");
    c.identifier = read<std::string>(root, "", "identifier");
    c.window = parse_window(member(root, "", "window"));
    // Nested objects are fetched with their own path, so that an error below names the full
    // setting, such as "security.assetProtocol.enable".
    const Json& security = member(root, "", "security");
    c.policy = parse_policy(member(security, "security", "csp"));
    c.asset_protocol =
        read<bool>(member(security, "security", "assetProtocol"), "security.assetProtocol", "enable");
    const Json& build = member(root, "", "build");
    c.dev_url = read<std::string>(build, "build", "devUrl");
    c.frontend_dist = read<std::string>(build, "build", "frontendDist");
    const Json& bundle = member(root, "", "bundle");
    c.bundle_icons = read<std::vector<std::string>>(bundle, "bundle", "icons");
    c.external_binaries = read<std::vector<std::string>>(bundle, "bundle", "externalBin");
    const Json& updater = member(root, "", "updater");
    c.updater.endpoints = read<std::vector<std::string>>(updater, "updater", "endpoints");
    c.updater.public_key = read<std::string>(updater, "updater", "pubkey");
    c.updater.install_mode = read<std::string>(updater, "updater", "installMode");
    // Checked apart from reading, because an empty string has the right type and would pass.
    if (c.identifier.empty()) throw ConfigError{"identifier is empty"};
    return c;
  } catch (const nlohmann::json::parse_error& error) {
    return unexpected(std::string("configuration is not JSON: ") + error.what());
  } catch (const ConfigError& error) {
    return unexpected(error.text);
  }
}

Expected<AppContext, std::string> build_app_context() {
  auto config = parse_app_config(embedded::config_json());
  if (!config) return unexpected(config.error());
  const auto icon = embedded::window_icon_rgba();
  // Four bytes per pixel: 16 x 16 x 4 makes 1024 bytes, and any other length is refused.
  if (icon.size() != std::size_t{WindowIcon::kSide} * WindowIcon::kSide * 4)
    return unexpected(std::string("the window icon is not 16 x 16 RGBA"));
  AssetTable assets(embedded::assets(), embedded::script_hashes());
  // Uses lookup rather than resolve, which would fall back to "/index.html" and hide a wrong
  // window.url. As lookup also decompresses, a damaged document is caught here at startup too.
  if (!assets.lookup("/" + config->window.url))
    return unexpected("the front end's document /" + config->window.url + " is missing");
  auto access = resolve_capability(embedded::capability_json());
  if (!access) return unexpected("the capability does not resolve: " + access.error());
  // The parts are moved only now, after their last use in the checks above.
  return AppContext{std::move(*config), std::move(assets), WindowIcon{icon}, std::move(*access)};
}

}  // namespace ardel::shell
