#include "shell/app_impl.hpp"

namespace ardel::shell {
namespace {

// The session asks for a browsing context: it gets the main window's view, which was made
// to be controlled by automation.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  return app.view.get();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app.context.config.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // A part the version lacks stays 0.
  static_cast<void>(std::sscanf(app.context.config.version.c_str(), "%u.%u.%u", &major, &minor, &micro));
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void allow_automation(App::Impl& app, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
}

}  // namespace ardel::shell
