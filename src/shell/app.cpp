#include <sys/random.h>
#include <filesystem>
#include <iostream>

#include "shell/app_impl.hpp"
#include "shell/gtk_host.hpp"
#include "update/update.hpp"

namespace ardel::shell {
namespace {

constexpr std::size_t kTokenBytes = 32;

std::optional<std::string> random_token() {
  unsigned char bytes[kTokenBytes];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 0xF];
  }
  return token;
}

constexpr char kRenderNodeFolder[] = "/dev/dri";
constexpr char kNoDmabufVariable[] = "WEBKIT_DISABLE_DMABUF_RENDERER";

// Without a GPU render node, WebKit's DMA-BUF renderer leaves the window showing only its
// background; the shared-memory renderer shows the page. Decided before WebKit starts,
// and never against the user's own setting.
void choose_renderer() {
  if (g_getenv(kNoDmabufVariable) != nullptr) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kRenderNodeFolder, error))
    if (entry.path().filename().string().starts_with("renderD")) return;
  g_setenv(kNoDmabufVariable, "1", FALSE);
}

// The setup step, before any call of the page is handled. It runs after the window has
// been created and the page has started to show, so it never delays the first frame.
gboolean run_setup(gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  app.setup_source = 0;
  app.setup_started = true;
  if (app.setup) {
    auto result = app.setup(*app.host);
    if (!result) {
      std::cerr << "Failed to setup app: error encountered during setup hook: " << result.error() << std::endl;
      app.exit_status = kStartupFailureStatus;
      app.waiting_calls.clear();
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }
  }
  app.ready = true;
  answer_waiting_calls(app);
  return G_SOURCE_REMOVE;
}

// When the loop is ready: the window first; the setup step follows (see schedule_setup).
gboolean on_loop_ready(gpointer data) {
  create_main_window(*static_cast<App::Impl*>(data));
  return G_SOURCE_REMOVE;
}

}  // namespace

void schedule_setup(App::Impl& app, gint priority) {
  if (app.setup_started) return;
  if (app.setup_source != 0) {
    if (priority >= app.setup_priority) return;  // queued at this priority or sooner already
    g_source_remove(app.setup_source);
  }
  app.setup_priority = priority;
  app.setup_source = g_idle_add_full(priority, run_setup, &app, nullptr);
}

App::Impl::Impl(AppContext context_in, LaunchOptions options_in, std::vector<Plugin> plugins_in,
                SetupHook setup_in, DispatchHook dispatch_in)
    : context(std::move(context_in)),
      options(options_in),
      plugins(std::move(plugins_in)),
      setup(std::move(setup_in)),
      dispatch(std::move(dispatch_in)) {
  page_origins.emplace_back(kPageOrigin);
  page_url = std::string(kPageOrigin) + "/" + context.config.window.url;
#ifdef ARDEL_DEVELOPMENT
  if (options.dev_server) {
    page_origins.push_back(origin_of(context.config.dev_url));
    page_url = context.config.dev_url;
  }
#endif
}

App::Impl::~Impl() {
  if (view) g_signal_handlers_disconnect_by_data(view.get(), this);
  if (window == nullptr) return;
  g_signal_handlers_disconnect_by_data(window, this);
  gtk_widget_destroy(window);
}

Builder& Builder::plugin(Plugin plugin) {
  plugins_.push_back(plugin);
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(DispatchHook hook) {
  dispatch_ = std::move(hook);
  return *this;
}

Expected<App, std::string> Builder::build(AppContext context, LaunchOptions options) {
  // A new version started by the updater opens nothing before the old one has ended.
  if (options.wait_for_pid) update::wait_for_process_end(*options.wait_for_pid);
  choose_renderer();
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return unexpected("cannot open display " + std::string(display ? display : "(DISPLAY is not set)"));
  }
  auto token = random_token();
  if (!token) return unexpected(std::string("no random numbers for the bridge token"));
  auto impl = std::make_unique<App::Impl>(std::move(context), options, std::move(plugins_), std::move(setup_),
                                          std::move(dispatch_));
  impl->token = std::move(*token);
  impl->web_context = make_web_context(*impl);
  return App(std::move(impl));
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::~App() = default;
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;

int App::run() {
  g_idle_add_full(G_PRIORITY_HIGH, on_loop_ready, impl_.get(), nullptr);
  gtk_main();
  return impl_->exit_status;
}

}  // namespace ardel::shell
