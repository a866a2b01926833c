/*
 * Serves the page's scheme: paths under kBridgePath are calls into the program, the rest are
 * looked up in the asset table. handle_call checks a call's source, reads its body and hands the
 * router an Invocation whose responder holds a PendingCall. The answer comes back through
 * PendingCall::post to the main loop, where the request is finished. Calls that arrive before the
 * app is ready wait in app.waiting_calls until answer_waiting_calls runs them.
 */
#include <nlohmann/json.hpp>

#include "shell/app_impl.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kJsonType = "application/json";
constexpr std::string_view kErrorType = "application/vnd.ardel.error+json";
constexpr std::string_view kBytesType = "application/octet-stream";
constexpr std::string_view kRawQuery = "raw";
constexpr std::size_t kReadChunk = 64 * 1024;

using Header = std::pair<std::string, std::string>;

void respond(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
             const std::vector<Header>& headers = {}) {
  // Files and answers alike are marked no-store, so a repeated request comes back to the program
  // instead of a cache.
  HeaderList all{{"Cache-Control", "no-store"}};
  all.insert(all.end(), headers.begin(), headers.end());
  finish_request(request, status, content_type, std::move(body), all);
}

void serve_asset(const App::Impl& app, WebKitURISchemeRequest* request, std::string_view path) {
  auto asset = app.context.assets.resolve(path);
  if (!asset) {
    respond(request, 404, "text/plain", "Not found");
    return;
  }
  std::vector<Header> headers;
  // The policy governs a document and what it loads, so other files go without it.
  if (asset->document)
    headers.emplace_back("Content-Security-Policy",
                         document_policy(app.context.config.policy, app.context.assets.script_hashes()));
  respond(request, 200, asset->content_type, std::move(asset->bytes), headers);
}

// One call waiting for its answer. An answer may come from any thread; it is posted to the
// main loop, where the request is finished. A call whose responder is dropped unanswered
// still gets an answer, so the page's promise never hangs.
class PendingCall {
 public:
  PendingCall(WebKitURISchemeRequest* request, std::vector<Header> headers)
      : request_(retain(request)), headers_(std::move(headers)) {}
  ~PendingCall() {
    // Runs when the last copy of the responder is gone. An answered call has had request_ moved
    // out, so the test keeps this from answering twice.
    if (request_) post(Answer::error(nlohmann::json("The command ended without an answer.").dump()));
  }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  void answer(Answer answer) { post(std::move(answer)); }

 private:
  struct Posted {
    GRef<WebKitURISchemeRequest> request;
    std::vector<Header> headers;
    Answer answer;
  };

  static gboolean finish(gpointer data) {
    auto* posted = static_cast<Posted*>(data);
    const std::string_view type = posted->answer.kind == Answer::Kind::Json    ? kJsonType
                                  : posted->answer.kind == Answer::Kind::Error ? kErrorType
                                                                               : kBytesType;
    // The status is 200 even for an error; the content type alone tells the three kinds apart.
    respond(posted->request.get(), 200, type, std::move(posted->answer.body), posted->headers);
    // Removing the source makes GLib call drop, which frees the record and its request reference
    // on the main loop's thread.
    return G_SOURCE_REMOVE;
  }
  static void drop(gpointer data) { delete static_cast<Posted*>(data); }

  // Always queued, never run inline: from a worker, and once the main loop has ended (when
  // GLib would run an invoked function on the calling thread), WebKit must not be called.
  void post(Answer answer) {
    auto* posted = new Posted{std::move(request_), headers_, std::move(answer)};
    // G_PRIORITY_DEFAULT ranks above GLib's idle priorities, so answers do not wait behind idle
    // work.
    g_idle_add_full(G_PRIORITY_DEFAULT, finish, posted, drop);
  }

  GRef<WebKitURISchemeRequest> request_;  // emptied by the answer
  std::vector<Header> headers_;
};

// The request's body; none when it is longer than kMaxBodyBytes (then no more is read).
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GRef<GInputStream> stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  // A request without a body stream counts as an empty body, not as one too long.
  if (!stream) return body;
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const gssize got = g_input_stream_read(stream.get(), chunk.data(), chunk.size(), nullptr, nullptr);
    if (got <= 0) break;
    // Tested before appending, so the string never exceeds the limit; a body of exactly
    // kMaxBodyBytes still passes.
    if (body.size() + static_cast<std::size_t>(got) > kMaxBodyBytes) return std::nullopt;
    body.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return body;
}

std::string unescaped(std::string_view text) {
  GString decoded(g_uri_unescape_string(std::string(text).c_str(), nullptr));
  return decoded ? std::string(decoded.get()) : std::string();
}

void handle_call(App::Impl& app, WebKitURISchemeRequest* request) {
  // "/.bridge/<token>/<command>", "?raw" when the body is bytes rather than JSON.
  const std::string_view rest =
      std::string_view(webkit_uri_scheme_request_get_path(request)).substr(kBridgePath.size());
  // For "abc/shell.app.version" the token is abc and the command shell.app.version. Without a
  // slash, or with an escape that does not decode, the command is empty and is refused below.
  const auto slash = rest.find('/');
  const std::string_view token = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
  const std::string command = slash == std::string_view::npos ? std::string() : unescaped(rest.substr(slash + 1));
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const auto query = uri.find('?');
  // Only the exact query counts: ?raw=1 is not raw.
  const bool raw = query != std::string_view::npos && uri.substr(query + 1) == kRawQuery;

  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* document = view ? webkit_web_view_get_uri(view) : nullptr;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  CallSource source{view != nullptr && view == app.view.get() ? kMainWindowLabel : std::string_view(),
                    document ? document : "", origin ? std::optional<std::string_view>(origin) : std::nullopt,
                    token};
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Checked before the body is read or a PendingCall made, so a refused call costs no buffering.
  if (!admit_call(source, app.page_origins, app.token) || command.empty() ||
      std::string_view(method ? method : "") != "POST") {
    respond(request, 403, "text/plain", "This call is not allowed from here.");
    return;
  }
  std::vector<Header> answer_headers;
  if (origin != nullptr && std::string_view(origin) != kPageOrigin)
    answer_headers.emplace_back("Access-Control-Allow-Origin", origin);  // the development server

  // Made before the body is read, so that a body too long is answered like any other error, with
  // the header a cross-origin page needs to read it.
  auto pending = std::make_shared<PendingCall>(request, std::move(answer_headers));
  auto body = read_body(request);
  if (!body) {
    pending->answer(Answer::error(nlohmann::json(std::string(kBodyTooLongText)).dump()));
    return;
  }
  Invocation call{command, std::move(*body), raw,
                  Responder([pending](Answer answer) { pending->answer(std::move(answer)); })};
  // admit_call let only the main frame of window main on the page's own origin through.
  app.router->route(std::move(call), Caller{kMainWindowLabel, CallContext::Local});
}

}  // namespace

void handle_page_request(App::Impl& app, WebKitURISchemeRequest* request) {
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (!path.starts_with(kBridgePath)) {
    serve_asset(app, request, path);
  } else if (app.ready) {
    handle_call(app, request);
  } else if (app.exit_status == 0) {
    // This handler returns before the call is answered, so the list holds its own reference to the
    // request.
    app.waiting_calls.push_back(retain(request));
    schedule_setup(app, G_PRIORITY_DEFAULT);
  }
}

void answer_waiting_calls(App::Impl& app) {
  // Emptied first, so a call queued while these run lands in the member and not in the list being
  // walked. handle_call checks the source now, not when the call was queued.
  auto waiting = std::move(app.waiting_calls);
  for (auto& request : waiting) handle_call(app, request.get());
}

}  // namespace ardel::shell
