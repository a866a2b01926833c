#pragma once
// The GTK window behind the shell's window operations. Main thread only.

#include <memory>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/window_controls.hpp"

namespace ardel::shell {

// Acts on `window` and watches `view` for button presses (dragging, resizing from the
// edges), for files dragged onto it and for new documents (which drop the page's event
// subscriptions). Events reach the page through `host`.
std::unique_ptr<WindowPort> make_window_port(GtkWindow* window, WebKitWebView* view, Host& host,
                                             EventSubscriptions& events);

}  // namespace ardel::shell
