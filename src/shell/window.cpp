/*
 * Sets up the web engine and the main window around it. make_web_context registers the schemes
 * that serve the page and its assets, and its result must be in app.web_context before
 * create_main_window builds the view from it. That function then configures the window, connects
 * the signals, creates the host, window port and router, and loads the page last. The GTK and
 * WebKit callbacks carry a plain pointer to the App::Impl, which must therefore keep its address
 * for as long as they can fire. Destroying the window ends the main loop.
 */
#include <filesystem>

#include "shell/app_impl.hpp"
#include "shell/gtk_host.hpp"
#include "shell/navigation.hpp"
#include "shell/window_controls_gtk.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kWebDataFolder = "webview";

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  handle_page_request(*static_cast<App::Impl*>(data), request);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  handle_asset_request(*static_cast<App::Impl*>(data), request);
}

GRef<WebKitWebsiteDataManager> make_data_manager(const App::Impl& app) {
  // An ephemeral manager keeps website data in memory, so no folder is named for it. Otherwise
  // data and cache go to separate folders per identifier: with the usual defaults,
  // "org.example.app" gets ~/.local/share/org.example.app/webview and
  // ~/.cache/org.example.app/webview.
  if (app.context.config.window.incognito) return adopt(webkit_website_data_manager_new_ephemeral());
  const auto data = std::filesystem::path(g_get_user_data_dir()) / app.context.config.identifier / kWebDataFolder;
  const auto cache =
      std::filesystem::path(g_get_user_cache_dir()) / app.context.config.identifier / kWebDataFolder;
  return adopt(webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr));
}

// The bridge's address and token, given to the top frame of the page's own documents only.
GRef<WebKitUserContentManager> make_content_manager(const App::Impl& app) {
  GRef<WebKitUserContentManager> manager = adopt(webkit_user_content_manager_new());
  // Both values are placed in single-quoted script literals as they are, so neither may contain a
  // quote, a backslash or a line break.
  const std::string seed = "Object.freeze({base: '" + std::string(kPageOrigin) + "', token: '" + app.token + "'})";
  // The property is configurable, so the page's code may delete or redefine it once read. The
  // automation copy below leaves that out, which makes it permanent and lets the driver still find
  // it.
  std::string source =
      "Object.defineProperty(window, '__ARDEL_BRIDGE__', {configurable: true, value: " + seed + "});";
  // Under automation the driver already commands the page; it also gets the seed, for
  // calls the page itself never makes.
  if (app.options.automation)
    source += "Object.defineProperty(window, '__ARDEL_AUTOMATION_BRIDGE__', {value: " + seed + "});";
  std::vector<std::string> patterns;
  for (const auto& origin : app.page_origins) patterns.push_back(origin + "/*");
  // These pointers refer into the strings of patterns, so that vector must be complete first:
  // growing it later could move the strings. The list ends with a null, as WebKit expects.
  std::vector<const char*> allow;
  allow.reserve(patterns.size());
  for (const auto& pattern : patterns) allow.push_back(pattern.c_str());
  allow.push_back(nullptr);
  // Injection at document start puts the object in place before any script of the page runs.
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr);
  webkit_user_content_manager_add_script(manager.get(), script);
  // The manager took its own reference, so the one from the constructor is given up here.
  webkit_user_script_unref(script);
  return manager;
}

void apply_css_background(GtkWidget* window, const Rgba& colour) {
  // The finished rule is 37 characters and a terminator while each channel stays within 0 to 255;
  // red 255, green 128, blue 0 gives "#ff8000". Alpha is left out here and only reaches the web
  // view's own background.
  char css[64];
  g_snprintf(css, sizeof css, "window { background-color: #%02x%02x%02x; }", colour.red, colour.green,
             colour.blue);
  GRef<GtkCssProvider> provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void apply_window_config(GtkWindow* window, const WindowConfig& c) {
  gtk_window_set_title(window, c.title.c_str());
  gtk_window_set_default_size(window, c.width, c.height);
  // Only the minimum size is flagged as set, so GTK ignores the zeros in the other fields.
  GdkGeometry hints{};
  hints.min_width = c.min_width;
  hints.min_height = c.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_decorated(window, c.decorations);
  gtk_window_set_resizable(window, c.resizable);
  gtk_window_set_deletable(window, c.closable);
  gtk_window_set_accept_focus(window, c.focusable);
  gtk_window_set_focus_on_map(window, c.focus);
  gtk_window_set_keep_above(window, c.always_on_top);
  gtk_window_set_keep_below(window, c.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, c.skip_taskbar);
  // Sticking, maximizing and going fullscreen are requests GTK remembers for a window not yet
  // shown, so they work from here.
  if (c.visible_on_all_workspaces) gtk_window_stick(window);
  if (c.maximized) gtk_window_maximize(window);
  if (c.fullscreen) gtk_window_fullscreen(window);
  if (c.transparent) {
    // The visual has to be chosen before the window is realized, hence before it is shown. Without
    // an RGBA visual the default one stays. Being app-paintable stops GTK from drawing the window
    // background that apply_css_background sets.
    GdkScreen* screen = gtk_window_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(GTK_WIDGET(window), visual);
    gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
  }
}

void set_icon(GtkWindow* window, const WindowIcon& icon) {
  // The pixbuf refers to the icon's pixels without copying them and has no function to free them,
  // so the icon data must outlive it. Each row is kSide pixels of four bytes, with no padding.
  GRef<GdkPixbuf> pixbuf =
      adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, WindowIcon::kSide,
                                     WindowIcon::kSide, WindowIcon::kSide * 4, nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  // Cleared first so that a later close request in on_view_close finds no window and doesn't
  // destroy it twice.
  static_cast<App::Impl*>(data)->window = nullptr;
  gtk_main_quit();
}

// The page has loaded (or failed to): the setup step may run now.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Every finished load arrives here, later navigations included, so schedule_setup is called for
  // each of them.
  if (event == WEBKIT_LOAD_FINISHED) schedule_setup(*static_cast<App::Impl*>(data), G_PRIORITY_DEFAULT_IDLE);
}

// The page (window.close) or an automation session asked to close the view.
void on_view_close(WebKitWebView*, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  if (app.window != nullptr) gtk_widget_destroy(app.window);
}

}  // namespace

GRef<WebKitWebContext> make_web_context(App::Impl& app) {
  GRef<WebKitWebsiteDataManager> data = make_data_manager(app);
  GRef<WebKitWebContext> context = adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), on_page_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  // The page's scheme is both secure and open to CORS requests; the asset scheme below is only
  // marked secure.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  if (app.context.config.asset_protocol) {
    // Secure like the page's scheme, so that the page may show its files without a
    // mixed-content block.
    const std::string assets(kAssetScheme);
    webkit_web_context_register_uri_scheme(context.get(), assets.c_str(), on_asset_request, &app, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, assets.c_str());
  }
  if (app.options.automation) allow_automation(app, context.get());
  return context;
}

void create_main_window(App::Impl& app) {
  const WindowConfig& c = app.context.config.window;
  GRef<WebKitUserContentManager> content = make_content_manager(app);
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-javascript", static_cast<gboolean>(c.javascript), "enable-developer-extras", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, nullptr);
  // The context, content manager and automation flag can only be given while the view is
  // constructed, so they are passed here and not set afterwards.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context.get(),
                                            "user-content-manager", content.get(), "settings", settings,
                                            "is-controlled-by-automation",
                                            static_cast<gboolean>(app.options.automation), nullptr));
  g_object_unref(settings);
  // Sinking the floating reference makes app.view an owner of its own, so the view outlasts the
  // window's container reference.
  app.view = adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(view)));
  // GDK wants channels from 0 to 1, so 51 becomes 0.2.
  const GdkRGBA background{c.background.red / 255.0, c.background.green / 255.0, c.background.blue / 255.0,
                           c.background.alpha / 255.0};
  webkit_web_view_set_background_color(view, &background);

  app.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(app.window);
  gtk_widget_set_name(app.window, c.label.c_str());
  apply_window_config(window, c);
  apply_css_background(app.window, c.background);
  set_icon(window, app.context.icon);
  gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(view));
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), &app);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &app);
  attach_navigation_policy(view, app.page_origins);
  g_signal_connect(app.window, "destroy", G_CALLBACK(on_window_destroyed), &app);

  // Order matters: the window port uses the host and its subscriptions, and the router takes both.
  app.host = std::make_unique<GtkHost>(view, app.asset_scope);
  app.window_port = make_window_port(window, view, *app.host, app.host->subscriptions());
  app.router = std::make_unique<Router>(app.context, *app.host, app.plugins, app.dispatch, app.window_port.get());
  // Loading starts once the signals, navigation policy and router are in place, so the first
  // page's events and calls find them. A window configured as hidden loads its page too.
  webkit_web_view_load_uri(view, app.page_url.c_str());
  if (c.visible) {
    gtk_widget_show_all(app.window);
    if (c.focus) gtk_window_present(window);
  }
}

}  // namespace ardel::shell
