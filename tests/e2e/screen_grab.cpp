// Saves a rectangle of the X screen as PNG: what the window really shows, drawn by the
// X server, rather than the web view's own snapshot.
//
//   e2e_screen_grab OUT.png X Y WIDTH HEIGHT

#include <cstdio>
#include <cstdlib>

#include <gdk/gdk.h>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: e2e_screen_grab OUT.png X Y WIDTH HEIGHT\n");
    return 2;
  }
  if (!gdk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "e2e_screen_grab: no display\n");
    return 1;
  }
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), std::atoi(argv[2]),
                                               std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  if (shot == nullptr) {
    std::fprintf(stderr, "e2e_screen_grab: could not read the screen\n");
    return 1;
  }
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(shot, argv[1], "png", &error, nullptr);
  g_object_unref(shot);
  if (!saved) {
    std::fprintf(stderr, "e2e_screen_grab: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}
