// The bare engine of the start-up figure: a window like the program's (its size, no
// decorations, its dark background, the same renderer choice) holding one WebKitGTK view
// that paints, from a custom scheme, either the program's built page or (with --heading)
// one static heading in the page's light text where a screen's heading stands (below the
// title bar), and nothing else.
//
//   startup_bare DIST_FOLDER WIDTH HEIGHT BACKGROUND
//   startup_bare --heading WIDTH HEIGHT BACKGROUND
//
// BACKGROUND is "#RRGGBB". It runs until it is killed.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

std::filesystem::path dist;
std::string heading_page;  // set with --heading: the one page served

const char* content_type(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  if (ext == ".html") return "text/html";
  if (ext == ".js") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  if (ext == ".woff2") return "font/woff2";
  return "application/octet-stream";
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
  if (!heading_page.empty()) {
    GInputStream* stream = g_memory_input_stream_new_from_data(heading_page.data(),
                                                               static_cast<gssize>(heading_page.size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(heading_page.size()), "text/html");
    g_object_unref(stream);
    return;
  }
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* bytes = nullptr;
  gsize length = 0;
  if (path.find("..") != std::string::npos ||
      !g_file_get_contents((dist / path.substr(1)).c_str(), &bytes, &length, nullptr)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), content_type(path));
  g_object_unref(stream);
}

// As the program decides: without a GPU render node, the shared-memory renderer.
void choose_renderer() {
  if (g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
    if (entry.path().filename().string().starts_with("renderD")) return;
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: startup_bare DIST_FOLDER|--heading WIDTH HEIGHT BACKGROUND\n");
    return 2;
  }
  if (std::string(argv[1]) == "--heading")
    heading_page =
        std::string("<!doctype html><html><body style=\"margin:0;background:") + argv[4] +
        "\"><h1 style=\"margin:120px 16px;color:#eceae1;font:400 34px sans-serif\">Ardel</h1></body></html>";
  else
    dist = argv[1];
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  GdkRGBA background{};
  choose_renderer();
  if (!gtk_init_check(nullptr, nullptr) || !gdk_rgba_parse(&background, argv[4])) {
    std::fprintf(stderr, "startup_bare: no display, or not a colour: %s\n", argv[4]);
    return 1;
  }
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  char css[64];
  g_snprintf(css, sizeof css, "window { background-color: %s; }", argv[4]);
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
