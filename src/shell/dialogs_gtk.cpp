/*
 * Runs the native file chooser without blocking. Each dialog lives in a heap record that holds the
 * chooser and the callback; the record's address is the signal's user data. The response handler
 * disconnects itself, reports the outcome, and leaves the record to be deleted on a later turn of
 * the main loop.
 */
#include "shell/dialogs_gtk.hpp"

#include <filesystem>

#include "shell/dialogs.hpp"
#include "shell/gobject.hpp"

namespace ardel::shell {
namespace {

// Holds our reference to the chooser: GTK does not keep a native dialog alive by itself, so the
// record must last until the response.
struct OpenDialog {
  GRef<GtkFileChooserNative> dialog;
  DialogDone done;
};

gboolean drop_dialog(gpointer data) {
  delete static_cast<OpenDialog*>(data);
  return G_SOURCE_REMOVE;
}

// The names are copied before the list is freed; both the list and its strings belong to the
// caller.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* at = names; at != nullptr; at = at->next) paths.emplace_back(static_cast<char*>(at->data));
  g_slist_free_full(names, g_free);
  return paths;
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  // Disconnected first, so `done` cannot run a second time for this record.
  g_signal_handlers_disconnect_by_data(native, data);
  std::optional<std::vector<std::string>> chosen;
  // Any response but accept leaves `chosen` empty, which dialog_answer turns into null.
  if (response == GTK_RESPONSE_ACCEPT) chosen = chosen_paths(GTK_FILE_CHOOSER(native));
  open->done(chosen);
  // The dialog is still inside its own signal; it goes once that has returned.
  g_idle_add(drop_dialog, open);
}

// Opens a folder itself, or selects an existing file. For a path that does not exist it falls back
// to the parent folder, if there is one: a missing "/data/new.pdf" opens "/data". The error_code
// overloads make a failed lookup count as "no" instead of throwing.
void start_at(GtkFileChooser* chooser, const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
  } else if (std::filesystem::exists(path, error)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  } else {
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && std::filesystem::is_directory(parent, error))
      gtk_file_chooser_set_current_folder(chooser, parent.c_str());
  }
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const OpenDialogOptions& options, DialogDone done) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  auto* open = new OpenDialog{adopt(gtk_file_chooser_native_new(options.title ? options.title->c_str() : nullptr,
                                                                parent, action, nullptr, nullptr)),
                              std::move(done)};
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(open->dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->dialog.get()), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  // The outcome is read as file names, which remote locations may not have.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Filters describe files, so a folder dialog leaves them out.
  if (!options.directory) {
    for (const auto& filter : options.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating; the chooser takes it
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions)
        gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
      gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
  }
  if (options.default_path) start_at(chooser, *options.default_path);
  // Connected before the dialog is shown, so that no response can be missed. From here on the
  // handler is responsible for the record.
  g_signal_connect(open->dialog.get(), "response", G_CALLBACK(on_response), open);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(open->dialog.get()));
}

}  // namespace ardel::shell
