#pragma once
// The running shell: the GTK window, its web view and the page's scheme. Main thread only,
// except where a function says otherwise.

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/asset_protocol.hpp"
#include "shell/gobject.hpp"
#include "shell/shell.hpp"
#include "shell/window_controls.hpp"

namespace ardel::shell {

// The scheme of the page's own origin, and the origin itself.
inline constexpr std::string_view kPageScheme = "ardel";
inline constexpr std::string_view kPageOrigin = "ardel://localhost";
// Requests below this path of the page's origin are calls of the bridge.
inline constexpr std::string_view kBridgePath = "/.bridge/";

class GtkHost;

struct App::Impl {
  Impl(AppContext context, LaunchOptions options, std::vector<Plugin> plugins, SetupHook setup,
       DispatchHook dispatch);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  AppContext context;
  LaunchOptions options;
  std::vector<Plugin> plugins;
  SetupHook setup;
  DispatchHook dispatch;

  std::string token;                      // handed to the page's main frame alone
  std::vector<std::string> page_origins;  // where the page's document may come from
  std::string page_url;                   // what the window loads

  AssetScope asset_scope;  // grown and shrunk through the host, read by the asset scheme

  GRef<WebKitWebContext> web_context;
  GtkWidget* window = nullptr;  // owned by GTK once shown
  GRef<WebKitWebView> view;     // a child of window; our reference keeps it past the window
  std::unique_ptr<GtkHost> host;
  std::unique_ptr<Router> router;
  std::unique_ptr<WindowPort> window_port;  // declared after them: goes before the host and view it uses

  guint setup_source = 0;      // the queued setup step, until it runs
  gint setup_priority = 0;     // the priority it is queued at
  bool setup_started = false;  // the setup step has begun (it runs once)
  bool ready = false;          // the setup step has run; calls are handled from now on
  int exit_status = 0;

  // Calls that arrived before the setup step had run, answered once it has.
  std::vector<GRef<WebKitURISchemeRequest>> waiting_calls;
};

// Builds the web context with the page's scheme and, when asked, automation.
GRef<WebKitWebContext> make_web_context(App::Impl& app);
// Creates window `main` from the configuration and starts loading the page.
void create_main_window(App::Impl& app);
// Answers one request of the page's scheme: an asset or a call of the bridge.
void handle_page_request(App::Impl& app, WebKitURISchemeRequest* request);
// Answers one request of the asset protocol.
void handle_asset_request(App::Impl& app, WebKitURISchemeRequest* request);
// Finishes a scheme request with a streamed or an in-memory body.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, GInputStream* body,
                    gint64 length, const HeaderList& headers);
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
                    const HeaderList& headers);
// Handles the calls that arrived while the setup step had not yet run.
void answer_waiting_calls(App::Impl& app);
// Queues the setup step (once) at `priority`, behind what the loop has to do first, such as
// showing the page: when the page has loaded (idle priority) or has made its first call
// (default priority, so that the call waits no longer), whichever comes first.
void schedule_setup(App::Impl& app, gint priority);
// Lets a WebDriver session drive the main window's web view.
void allow_automation(App::Impl& app, WebKitWebContext* context);

}  // namespace ardel::shell
