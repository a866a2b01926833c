#pragma once
// The open dialog as GtkFileChooserNative. Main thread only.

#include <gtk/gtk.h>

#include "shell/window_controls.hpp"

namespace ardel::shell {

// Shows the dialog over `parent` (none: on its own); `done` runs once with its outcome.
void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options, DialogDone done);

}  // namespace ardel::shell
