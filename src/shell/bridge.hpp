#pragma once
// The bridge between the page and the system, free of GTK types so that the headless
// command runner can implement it too.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ardel::shell {

// One answer to one invocation.
struct Answer {
  enum class Kind {
    Json,   // body is the result as JSON text
    Error,  // body is the error as JSON text: a string or {"kind","message"}
    Bytes,  // body is raw bytes; the page receives an ArrayBuffer
  };
  Kind kind = Kind::Json;
  std::string body;

  static Answer json(std::string text) { return {Kind::Json, std::move(text)}; }
  static Answer error(std::string json_text) { return {Kind::Error, std::move(json_text)}; }
  static Answer bytes(std::string raw) { return {Kind::Bytes, std::move(raw)}; }
};

// A one-time responder. Safe to call from any thread; the shell posts the answer to the
// main loop. Calls after the first are ignored.
class Responder {
 public:
  using Sink = std::function<void(Answer)>;
  explicit Responder(Sink sink);
  Responder(Responder&&) noexcept = default;
  Responder& operator=(Responder&&) noexcept = default;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void respond(Answer answer);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// One command invocation from the page.
struct Invocation {
  std::string command;
  // Either the arguments as JSON text, or a raw byte body (then `raw` is true).
  std::string body;
  bool raw = false;
  Responder responder;
};

// A call whose body is longer than this is refused with kBodyTooLongText, unread.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
inline constexpr std::string_view kBodyTooLongText = "The call's arguments are larger than 64 MiB.";

// The dispatcher. Returns false, leaving the invocation untouched, when the name is not
// a command; the bridge then answers "Command {} not found".
using DispatchHook = std::function<bool(Invocation&)>;

// What commands may ask of the window's side. The GTK shell performs these; the
// headless runner prints them.
class Host {
 public:
  virtual ~Host() = default;
  // Sends an event to the page's event hub; payload is JSON text. Any thread.
  virtual void emit(std::string_view event, std::string payload_json) = 0;
  // Grows or shrinks the asset protocol's scope (canonical folder paths).
  virtual void allow_asset_folder(const std::filesystem::path& folder) = 0;
  virtual void forbid_asset_folder(const std::filesystem::path& folder) = 0;
  // Opens a URL or a path with its default handler; an error text on failure.
  virtual std::optional<std::string> open_url(std::string_view url) = 0;
  virtual std::optional<std::string> open_path(const std::filesystem::path& path) = 0;
};

// Where a call of the page came from, as far as the shell can tell.
struct CallSource {
  std::string_view window_label;                  // the window whose web view sent it
  std::string_view document_uri;                  // the document now shown in that view's main frame
  std::optional<std::string_view> origin_header;  // the request's Origin, when sent
  std::string_view token;                         // the call token the request presented
};

// The label of the one window whose page may call the system.
inline constexpr std::string_view kMainWindowLabel = "main";

// "scheme://host[:port]" of an absolute URI, lower-cased scheme and host; empty when the
// text is no such URI.
std::string origin_of(std::string_view uri);

// Admits a call only from the main frame of window `main` whose document is on one of the
// page's own origins: the Origin header, when present, must be that origin too, and the
// token must be the one handed to the main frame alone.
bool admit_call(const CallSource& source, std::span<const std::string> page_origins,
                std::string_view expected_token);

}  // namespace ardel::shell
