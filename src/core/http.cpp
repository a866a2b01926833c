#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/answer_room.hpp"
#include "core/http.hpp"
#include "records/ascii_case.hpp"

namespace ardel::core {
namespace {

constexpr std::size_t kMaxAnswerBytes = 32u << 20;
constexpr std::size_t kMaxAnswerBytesInFlight = 64u << 20;
constexpr std::size_t kMaxHeaderBytes = 256u << 10;
constexpr std::chrono::milliseconds kConnectLimit{10'000};

// The body bytes of every answer being received, across the exchanges in flight.
AnswerRoom answers_in_flight(kMaxAnswerBytesInFlight);

struct CurlCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

using Clock = std::chrono::steady_clock;

struct Exchange {
  CURL* handle = nullptr;
  HttpResponse response;
  const std::atomic<bool>* abort = nullptr;
  std::chrono::milliseconds silence_limit{0};
  BodyStream* stream = nullptr;
  bool streaming = false;
  std::optional<AnswerRoom::Share> room;  // from the body's first bytes
  std::size_t body_bytes = 0;             // received, and counted in the room
  std::size_t header_bytes = 0;           // of the answer's header lines
  bool header_started = false;
  bool header_ended = false;
  bool header_too_large = false;
  bool coded = false;  // the body comes in a content coding
  // The last time a byte went out or came in, and how many had by then.
  Clock::time_point last_activity = Clock::now();
  curl_off_t sent = 0;
  curl_off_t received = 0;
  bool too_large = false;
  bool no_room = false;  // refused room among the answers being received at once
  bool went_silent = false;
};

// The body's first bytes: whether it goes to the request's stream, else room for it all
// when its length is known.
void start_body(Exchange& exchange) {
  curl_easy_getinfo(exchange.handle, CURLINFO_RESPONSE_CODE, &exchange.response.status);
  const char* content_type = nullptr;
  if (curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK &&
      content_type != nullptr)
    exchange.response.content_type = content_type;
  exchange.streaming = exchange.stream != nullptr &&
                       exchange.stream->wants(exchange.response.status, exchange.response.content_type);
  curl_off_t length = -1;
  if (!exchange.streaming &&
      curl_easy_getinfo(exchange.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
      static_cast<std::size_t>(length) <= kMaxAnswerBytes)
    exchange.response.body.reserve(static_cast<std::size_t>(length));
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  exchange->last_activity = Clock::now();
  if (exchange->coded) return 0;
  if (exchange->body_bytes == 0) start_body(*exchange);
  if (exchange->body_bytes + bytes > kMaxAnswerBytes) {
    exchange->too_large = true;
    return 0;
  }
  if (!exchange->room) exchange->room.emplace(answers_in_flight);
  if (!exchange->room->grow(bytes, *exchange->abort)) {
    exchange->no_room = !exchange->abort->load();
    return 0;
  }
  exchange->body_bytes += bytes;
  if (exchange->streaming)
    exchange->stream->take({data, bytes});
  else
    exchange->response.body.append(data, bytes);
  return bytes;
}

// Retry-After in whole seconds (the HTTP-date form is not used by the services we call).
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  exchange->last_activity = Clock::now();
  exchange->header_bytes += bytes;
  if (exchange->header_bytes > kMaxHeaderBytes) {
    exchange->header_too_large = true;
    return 0;
  }
  // A new status line (after an interim answer) starts another header block.
  exchange->header_started = true;
  exchange->header_ended = bytes <= 2 && (bytes == 0 || data[0] == '\r' || data[0] == '\n');
  std::string line(data, bytes);
  const std::string lower = records::ascii_lower(line);
  // We ask for no content coding, so a coded body is one we cannot read.
  constexpr std::string_view kCoding = "content-encoding:";
  if (lower.rfind(kCoding, 0) == 0 && lower.find_first_not_of(" \t\r\n", kCoding.size()) != std::string::npos &&
      lower.find("identity", kCoding.size()) == std::string::npos)
    exchange->coded = true;
  constexpr std::string_view kName = "retry-after:";
  if (lower.rfind(kName, 0) == 0) {
    char* end = nullptr;
    const double seconds = std::strtod(line.c_str() + kName.size(), &end);
    if (end != line.c_str() + kName.size() && seconds >= 0 && seconds < 86'400)
      exchange->response.retry_after = std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  }
  return bytes;
}

// libcurl calls this at least once a second, so a silence is noticed within a second of
// its limit. A request still being sent is not silent.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
  auto* exchange = static_cast<Exchange*>(user);
  if (exchange->abort->load()) return 1;
  if (exchange->room && exchange->room->refused()) {
    exchange->no_room = true;
    return 1;
  }
  const auto now = Clock::now();
  if (sent != exchange->sent || received != exchange->received) {
    exchange->sent = sent;
    exchange->received = received;
    exchange->last_activity = now;
  }
  if (exchange->silence_limit.count() > 0 && now - exchange->last_activity > exchange->silence_limit) {
    exchange->went_silent = true;
    return 1;
  }
  return 0;
}

HttpFailure failure_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpFailure::Unreachable;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpFailure::Insecure;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpFailure::Aborted;
    case CURLE_FILESIZE_EXCEEDED:
      return HttpFailure::TooLarge;
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY:
      return HttpFailure::Unreadable;
    default:
      return HttpFailure::Other;
  }
}

}  // namespace

void http_global_init() { curl_global_init(CURL_GLOBAL_DEFAULT); }

Expected<HttpResponse, HttpError> http_exchange(const HttpRequest& request, const std::atomic<bool>& abort) {
  // One handle per worker thread, reset for each exchange: its connections and its
  // internal state are made once, not for every request.
  thread_local CurlHandle curl(curl_easy_init());
  if (!curl) return unexpected(HttpError{HttpFailure::Other, "curl_easy_init failed"});
  curl_easy_reset(curl.get());
  HeaderList headers;
  for (const std::string& header : request.headers) {
    if (header.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
      return unexpected(HttpError{HttpFailure::BadHeader, "a header holds CR, LF or NUL"});
    curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
    if (grown == nullptr) return unexpected(HttpError{HttpFailure::Other, "out of memory"});
    (void)headers.release();
    headers.reset(grown);
  }
  Exchange exchange;
  exchange.abort = &abort;
  exchange.silence_limit = request.silence_limit;
  exchange.stream = request.stream;
  const long timeout_ms = std::max<long>(1, static_cast<long>(request.timeout.count()));
  CURL* handle = curl.get();
  exchange.handle = handle;
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(timeout_ms, kConnectLimit.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerBytes));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  if (request.method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  exchange.last_activity = Clock::now();
  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    if (exchange.too_large) return unexpected(HttpError{HttpFailure::TooLarge, "the answer is too large"});
    if (exchange.no_room)
      return unexpected(HttpError{HttpFailure::NoRoom, "no room among the answers being received at once"});
    if (exchange.went_silent) return unexpected(HttpError{HttpFailure::Timeout, "no byte came for too long"});
    if (exchange.header_too_large)
      return unexpected(HttpError{HttpFailure::Unreadable, "the answer's header does not end"});
    if (exchange.coded) return unexpected(HttpError{HttpFailure::Unreadable, "a content coding not asked for"});
    // A piece refused while it waited for room, because the request was stopping.
    if (code == CURLE_WRITE_ERROR && abort.load()) return unexpected(HttpError{HttpFailure::Aborted, "stopping"});
    HttpFailure failure = failure_of(code);
    // An answer that began and broke off inside its header came, but cannot be read.
    if (exchange.header_started && !exchange.header_ended && exchange.body_bytes == 0 &&
        (failure == HttpFailure::Unreachable || failure == HttpFailure::Other))
      failure = HttpFailure::Unreadable;
    return unexpected(HttpError{failure, curl_easy_strerror(code)});
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &exchange.response.status);
  const char* content_type = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &content_type) == CURLE_OK && content_type != nullptr)
    exchange.response.content_type = content_type;
  return std::move(exchange.response);
}

}  // namespace ardel::core
