/*
 * Implements two shell operations that reach the desktop through GIO: opening a URL with its
 * default handler and showing items in a file manager. Each validates its arguments and answers a
 * refusal at once. After that the responder moves into a heap record that travels as callback
 * data, and the callback that ends the chain answers. Showing items goes from the session bus to
 * the file manager's D-Bus call, with opening the parent folders as the fallback at either step.
 */
#include <filesystem>
#include <memory>
#include <set>

#include <gio/gio.h>

#include "shell/gobject.hpp"
#include "shell/opener_url.hpp"
#include "shell/operation_args.hpp"
#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

constexpr char kFileManagerName[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
constexpr int kFileManagerTimeoutMs = 5000;

using SharedResponder = std::shared_ptr<Responder>;

void respond_null(const SharedResponder& responder) { responder->respond(Answer::json("null")); }
void respond_error(const SharedResponder& responder, const std::string& text) {
  responder->respond(Answer::error(json_text(text)));
}

struct Launch {
  SharedResponder responder;
  std::string url;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes ownership back first, so the record is freed on both paths.
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* raw = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &raw)) {
    respond_null(launch->responder);
    return;
  }
  GErrorPtr error(raw);
  respond_error(launch->responder, "Failed to open " + launch->url + ": " + error->message);
}

// {url, with}: the URL must match the opener's scope in the access list, which grants the
// default handler only: a program named by `with` is refused, never started. What the
// handler gets is `url_to_open`'s form of the URL.
void open_url(OperationContext& context, Invocation& call) {
  OperationArgs args(call);
  const auto url = args.text("url");
  if (!url) return;
  const auto with = args.optional_text("with");
  // An empty outer optional means the reader has already answered the call; an absent `with` gives
  // a filled outer one holding nothing, and goes on.
  if (!with) return;
  if (!context.app.access.opener_allows(*url)) {
    answer_error_text(call, "Not allowed to open url " + *url);
    return;
  }
  if (*with) {
    answer_error_text(call, "Not allowed to open url " + *url + " with " + **with);
    return;
  }
  // Only the narrowed form is launched: mailto:x?attach=f&subject=hi becomes mailto:x?subject=hi.
  // The record keeps the page's own URL for the error text.
  auto target = url_to_open(*url);
  if (!target) {
    answer_error_text(call, target.error());
    return;
  }
  auto* launch = new Launch{std::make_shared<Responder>(std::move(call.responder)), *url};
  g_app_info_launch_default_for_uri_async(target->c_str(), nullptr, nullptr, on_launched, launch);
}

struct ShowItems {
  SharedResponder responder;
  std::vector<std::string> paths;
};

// Opens the folders that hold the items when no file manager answers over D-Bus.
void open_parent_folders(const ShowItems& show) {
  // The set opens a shared folder once: /a/x and /a/y both give /a. The first folder that fails
  // ends the loop with an error, so the call gets a single answer.
  std::set<std::filesystem::path> folders;
  for (const auto& path : show.paths) folders.insert(std::filesystem::path(path).parent_path());
  for (const auto& folder : folders) {
    GRef<GFile> file = adopt(g_file_new_for_path(folder.c_str()));
    GString uri(g_file_get_uri(file.get()));
    GError* raw = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw)) {
      GErrorPtr error(raw);
      respond_error(show.responder, "Failed to show " + folder.string() + ": " + error->message);
      return;
    }
  }
  respond_null(show.responder);
}

void on_items_shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowItems> show(static_cast<ShowItems*>(data));
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw);
  GErrorPtr error(raw);
  // No reply covers a missing service as well as a timeout, so the folders may open only after
  // kFileManagerTimeoutMs.
  if (reply == nullptr) {
    open_parent_folders(*show);
    return;
  }
  g_variant_unref(reply);
  respond_null(show->responder);
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ShowItems> show(static_cast<ShowItems*>(data));
  GError* raw = nullptr;
  GRef<GDBusConnection> bus = adopt(g_bus_get_finish(result, &raw));
  GErrorPtr error(raw);
  if (!bus) {
    open_parent_folders(*show);
    return;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  // ShowItems takes URIs rather than paths; going through a GFile also escapes the characters a
  // URI cannot hold.
  for (const auto& path : show->paths) {
    GRef<GFile> file = adopt(g_file_new_for_path(path.c_str()));
    GString uri(g_file_get_uri(file.get()));
    g_variant_builder_add(&uris, "s", uri.get());
  }
  // g_variant_new consumes the builder. release() hands the record to on_items_shown, which frees
  // it; keeping ownership here as well would free it twice.
  g_dbus_connection_call(bus.get(), kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
                         g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kFileManagerTimeoutMs,
                         nullptr, on_items_shown, show.release());
}

// {paths}: absolute paths of existing files or folders, shown selected in their folder.
void show_in_folder(OperationContext&, Invocation& call) {
  OperationArgs args(call);
  auto paths = args.texts("paths");
  if (!paths) return;
  if (paths->empty()) {
    args.refuse("paths", "no path to show");
    return;
  }
  // The paths are checked while `call` still holds its responder, so one bad path refuses the
  // whole request before anything opens. The error_code overload makes a failed lookup count as
  // absent instead of throwing.
  for (const auto& path : *paths) {
    std::error_code error;
    if (!std::filesystem::path(path).is_absolute() || !std::filesystem::exists(path, error)) {
      answer_error_text(call, "Cannot show " + path + ": no such file or folder");
      return;
    }
  }
  auto* show = new ShowItems{std::make_shared<Responder>(std::move(call.responder)), std::move(*paths)};
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, show);
}

constexpr Operation kOpenerOperations[] = {
    {"shell.opener.open_url", open_url},
    {"shell.opener.reveal_item_in_dir", show_in_folder},
};

}  // namespace

Plugin opener_plugin() { return {"opener", kOpenerOperations}; }

}  // namespace ardel::shell
