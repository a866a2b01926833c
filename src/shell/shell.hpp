#pragma once
// The web-view shell: the application configuration, the embedded asset table, the window
// with its page and the bridge between page and program. Free of GTK types; the GTK side
// lives in this module's private files.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/expected.hpp"
#include "shell/bridge.hpp"

namespace ardel::shell {

// ---- configuration -------------------------------------------------------------------

struct Rgba {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0xFF;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// The one window. Only properties that mean something to a GTK window are kept.
struct WindowConfig {
  std::string label;
  std::string url;  // the document of the asset table
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool decorations = true;
  Rgba background;
  bool resizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool javascript = true;
  bool autofill = true;
  bool incognito = false;
};

// One directive of the content security policy: its name and its sources in order.
struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
  friend bool operator==(const PolicyDirective&, const PolicyDirective&) = default;
};
using Policy = std::vector<PolicyDirective>;

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key;
  std::string install_mode;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  WindowConfig window;
  Policy policy;
  bool asset_protocol = true;
  std::string dev_url;
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  std::vector<std::string> external_binaries;
  UpdaterConfig updater;
};

// Reads the configuration from its JSON text; the error names what is wrong.
Expected<AppConfig, std::string> parse_app_config(std::string_view json_text);

// "name a b; name c" in the directives' order.
std::string policy_text(const Policy& policy);

// The policy sent with a document: the configured one, with every script hash added to
// script-src (created after the others when missing, 'self' first unless present).
std::string document_policy(const Policy& configured, std::span<const std::string> script_hashes);

// ---- embedded assets ------------------------------------------------------------------

// One file of the front end's build, compressed with Brotli.
struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/..."
  std::span<const std::uint8_t> compressed;
};

struct Asset {
  std::string key;
  std::string content_type;
  std::string bytes;
  bool document = false;  // an HTML document, sent with the policy header
};

// The table of the front end's files, read-only, with the hashes of its script modules.
class AssetTable {
 public:
  // Entries sorted by key.
  AssetTable(std::span<const AssetEntry> entries, std::vector<std::string> script_hashes);

  // The uncompressed bytes of one key, or none when the key is absent or does not decode.
  std::optional<std::string> lookup(std::string_view key) const;
  // Answers a request path of the page's origin: fallbacks to the document, content type.
  std::optional<Asset> resolve(std::string_view request_path) const;

  const std::vector<std::string>& script_hashes() const { return script_hashes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  const AssetEntry* find(std::string_view key) const;
  std::span<const AssetEntry> entries_;
  std::vector<std::string> script_hashes_;
};

// How far into a ".pdf" file the PDF mark "%PDF-" may lie, as PDF readers allow.
inline constexpr std::size_t kPdfMarkWindowBytes = 1'024;

// The content type of a served file: ".svg" first, then the content's own signature, then
// a ".pdf" file's mark within its first kPdfMarkWindowBytes, then the extension.
std::string content_type_for(std::string_view path, std::string_view bytes);

// ---- shell permissions ------------------------------------------------------------------

// Where an admitted call came from: its window's label, and whether its document is the
// page itself (the embedded table, or the development server in development builds).
enum class CallContext { Local, Remote };
struct Caller {
  std::string_view window_label;
  CallContext context = CallContext::Remote;
};

// One allowed shell operation ("shell.window.minimize") and who may call it.
struct AccessEntry {
  std::string operation;
  std::vector<std::string> windows;  // window-label patterns, '*' matches any run
  CallContext context = CallContext::Local;
};

// The resolved capability: the shell operations the page may call, and the opener's scope.
class AccessList {
 public:
  AccessList() = default;
  AccessList(std::vector<AccessEntry> entries, std::vector<std::string> opener_urls);

  bool admits(std::string_view operation, const Caller& caller) const;
  // Whether a URL matches one of the opener's patterns ("https://*").
  bool opener_allows(std::string_view url) const;

  const std::vector<AccessEntry>& entries() const { return entries_; }  // sorted by operation
  const std::vector<std::string>& opener_urls() const { return opener_urls_; }

 private:
  std::vector<AccessEntry> entries_;
  std::vector<std::string> opener_urls_;
};

// Resolves a capability (JSON: windows, local, permissions) through the shell's permission
// catalogue; the error names an unknown permission or a malformed field.
Expected<AccessList, std::string> resolve_capability(std::string_view capability_json);

// Operations of the shell are named "shell.<area>.<operation>"; every other name is a
// command of the system, which the access list does not govern.
inline constexpr std::string_view kShellOperationPrefix = "shell.";

// ---- the application context ------------------------------------------------------------

// A 16 x 16 picture, 8-bit RGBA, row by row.
struct WindowIcon {
  static constexpr int kSide = 16;
  std::span<const std::uint8_t> rgba;
};

struct AppContext {
  AppConfig config;
  AssetTable assets;
  WindowIcon icon;
  AccessList access;
};

// Builds everything the shell is configured with from what is compiled in.
Expected<AppContext, std::string> build_app_context();

// ---- building and running the shell -------------------------------------------------------

// One operation of the shell itself that the page may call by name (an application query,
// a window control, a dialog, ...). Plugins bring their own.
class WindowPort;  // the window the operations act on; private to the shell
struct OperationContext {
  const AppContext& app;
  Host& host;
  WindowPort* window = nullptr;  // none where no window exists: its operations answer an error
};
struct Operation {
  std::string_view name;
  void (*run)(OperationContext& context, Invocation& call);
};

struct Plugin {
  std::string_view name;
  std::span<const Operation> operations;
};
Plugin dialogs_plugin();
Plugin opener_plugin();
Plugin updater_plugin();

// Hands each call of a shell operation that the access list admits to the operation of its
// name, and every other call to the system's dispatcher; a shell operation the list does
// not admit is answered "Command {} not allowed by ACL", a name nobody knows "Command {}
// not found".
class Router {
 public:
  Router(const AppContext& app, Host& host, std::span<const Plugin> plugins, DispatchHook dispatch,
         WindowPort* window = nullptr);
  void route(Invocation call, const Caller& caller);

 private:
  OperationContext context_;
  std::vector<Operation> operations_;  // sorted by name
  DispatchHook dispatch_;
};

// The system's setup step: runs once on the main thread after the window exists and
// before any call of the page is handled; an error text stops the program.
using SetupHook = std::function<Expected<Unit, std::string>(Host& host)>;

// How this run was started.
struct LaunchOptions {
  bool automation = false;           // hand the web view to a WebDriver automation session
  bool dev_server = false;           // development builds only: load the page from the dev server
  std::optional<long> wait_for_pid;  // after an update: the old version's process
};

// Reads the command line (and, in development builds, ARDEL_DEV_SERVER=1).
Expected<LaunchOptions, std::string> parse_launch_options(std::span<char* const> args);

// Exit status of every start-up failure.
inline constexpr int kStartupFailureStatus = 101;

class App;

class Builder {
 public:
  Builder& plugin(Plugin plugin);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(DispatchHook hook);
  // Fails with a description when the shell cannot be built (no display, ...).
  Expected<App, std::string> build(AppContext context, LaunchOptions options);

 private:
  std::vector<Plugin> plugins_;
  SetupHook setup_;
  DispatchHook dispatch_;
};

class App {
 public:
  ~App();
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the event loop until the window closes; returns the exit status.
  int run();

  struct Impl;

 private:
  friend class Builder;
  explicit App(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ardel::shell
