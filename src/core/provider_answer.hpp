#pragma once
// Reading one answer of the messages API: a streamed message (server-sent events) put back
// together as it arrives, a whole JSON message, or an error, every JSON text read within the
// system's depth limit.

#include <memory>
#include <string>
#include <string_view>

#include "core/core.hpp"

namespace ardel::core {

struct ProviderAnswer {
  enum class Kind {
    Message,      // content and stop reason below
    Unreadable,   // not a message, a stream of one, or an error of the API
    Cut,          // a stream that ended before its message did
    RateLimited,  // 429, 529, or a stream's rate-limit or overload error
    Refused,      // 401, 403, or a stream's authentication or permission error
    Failed,       // any other error
  };
  Kind kind = Kind::Unreadable;
  Json content = Json::array();  // the message's content blocks
  std::string stop_reason;
  TokenUsage tokens;    // what the answer reported, whatever its kind (zero when unreadable)
  std::string detail;   // the provider's own error text, cut to 300 bytes; may be empty
  std::string summary;  // the fault in a few words, for the call record
};

//! The largest token count an answer may report; a count outside 0…2^53 is unreadable.
inline constexpr std::int64_t kMaxTokenCount = std::int64_t{1} << 53;

//! Whether a content type names a server-sent event stream.
bool is_event_stream(std::string_view content_type);

//! A streamed 200 answer read piece by piece as its bytes arrive: only the event being read
//! and the message put together so far are kept, never the whole body.
class EventStreamReader {
 public:
  EventStreamReader();
  ~EventStreamReader();
  EventStreamReader(const EventStreamReader&) = delete;
  EventStreamReader& operator=(const EventStreamReader&) = delete;

  void take(std::string_view bytes);
  //! The answer, once the body has ended.
  ProviderAnswer finish();

 private:
  class Assembly;
  std::unique_ptr<Assembly> assembly_;
};

//! Reads an answer of the messages API from its status, content type and body.
ProviderAnswer read_provider_answer(long status, std::string_view content_type, std::string_view body);

}  // namespace ardel::core
