#pragma once
// One HTTP exchange over libcurl: certificate checks on, no redirects, bounded in time (as a
// whole, and optionally in silence between bytes), abandoned when the component stops.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/expected.hpp"

namespace ardel::core {

//! Where a body goes as it arrives, instead of into HttpResponse::body.
class BodyStream {
 public:
  virtual ~BodyStream() = default;
  //! Whether an answer with this status and content type is to come here.
  virtual bool wants(long status, std::string_view content_type) = 0;
  virtual void take(std::string_view bytes) = 0;
};

struct HttpRequest {
  std::string method = "POST";  // "POST" or "GET"
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  //! The longest the whole exchange may take.
  std::chrono::milliseconds timeout{30'000};
  //! The longest no byte may arrive, once the request is sent; zero for no such limit.
  std::chrono::milliseconds silence_limit{0};
  //! When set, the body of an answer it wants goes there as it arrives.
  BodyStream* stream = nullptr;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  // as the answer names it; empty when it names none
  std::string body;          // empty when it went to the request's stream
  std::optional<std::chrono::milliseconds> retry_after;
};

//! Timeout: the whole exchange or a silence took too long. TooLarge: the answer is over the
//! size every answer is kept within (32 MiB). NoRoom: the answers being received at once
//! fill theirs (64 MiB together) and this one came after those that keep it. Unreadable: an answer came but cannot
//! be read as HTTP (a header block without end, a content coding not asked for). BadHeader: a header to send holds
//! CR, LF or NUL, so nothing was sent.
enum class HttpFailure { Timeout, Unreachable, Insecure, Aborted, TooLarge, NoRoom, Unreadable, BadHeader, Other };

struct HttpError {
  HttpFailure failure = HttpFailure::Other;
  std::string detail;  // libcurl's text, for the log
};

//! Sends the request; fails when no HTTP answer came. `abort` ends the exchange early.
Expected<HttpResponse, HttpError> http_exchange(const HttpRequest& request, const std::atomic<bool>& abort);

//! Starts libcurl once for the process.
void http_global_init();

}  // namespace ardel::core
