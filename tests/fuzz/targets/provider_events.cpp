// ardel-core's stream reader fed event sequences built from the input: each step picks an
// event of the messages API (or a broken line) and the values of its fields, from the
// right ones to every wrong type and range, so that the mutations reach the assembly of
// the message rather than the JSON parser. The stream is read in pieces whose size the
// first byte picks, and as one body: both must read alike.
//
// Encoding, one byte at a time (a byte past the end reads as 0):
//   piece size byte, then steps of: event byte (its value modulo 12 picks the event below),
//   then the bytes of its fields (each a choice modulo the number of choices).
//   0 message_start (message shape)       6 ping
//   1 content_block_start (index, block)  7 error (error type)
//   2 content_block_delta (index, delta, value)
//   3 content_block_stop (index)          8 an event type nobody knows
//   4 message_delta (stop reason, extra key, its value, usage key, count)
//   5 message_stop                        9 a comment, a line without data, or a cut line
//  10 input_json_delta with a JSON fragment (index, fragment)
//  11 a whole event's data as raw bytes (length, bytes)

#include <array>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "core/provider_answer.hpp"
#include "fuzz_support.hpp"

namespace {

using ardel::Json;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  std::size_t pick(std::size_t choices) { return next() % choices; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

Json field_value(Input& in) {
  switch (in.pick(12)) {
    case 0:
      return "x";
    case 1:
      return 5;
    case 2:
      return Json::object();
    case 3:
      return Json::array({5});
    case 4:
      return true;
    case 5:
      return nullptr;
    case 6:
      return -1;
    case 7:
      return std::numeric_limits<std::uint64_t>::max();
    case 8:
      return 1.5;
    case 9:
      return std::string(300, 'y');
    case 10:
      return "end_turn";
    default:
      return "max_tokens";
  }
}

Json index_value(Input& in) {
  switch (in.pick(7)) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return -1;
    case 4:
      return "0";
    case 5:
      return 1e30;
    default:
      return nullptr;
  }
}

Json count_value(Input& in) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 53;
  switch (in.pick(10)) {
    case 0:
      return 0;
    case 1:
      return 100;
    case 2:
      return -5;
    case 3:
      return kLimit;
    case 4:
      return kLimit + 1;
    case 5:
      return std::numeric_limits<std::int64_t>::max();
    case 6:
      return std::numeric_limits<std::uint64_t>::max();
    case 7:
      return 1.5;
    case 8:
      return "7";
    default:
      return nullptr;
  }
}

constexpr std::array<const char*, 4> kCountKeys = {"input_tokens", "output_tokens", "cache_read_input_tokens",
                                                   "cache_creation_input_tokens"};
constexpr std::array<const char*, 8> kExtraKeys = {"content", "usage",         "role",        "id",
                                                   "type",    "stop_sequence", "stop_reason", "model"};
constexpr std::array<const char*, 9> kFragments = {
    "{\"notebook\": \"", "- a very lo", "ng note\"}", "{", "}", "[", "\"", "{\"a\":[1,2,{\"b\":null}]}", ""};

Json message_shape(Input& in) {
  Json message = {{"id", "msg_1"},          {"type", "message"},
                  {"role", "assistant"},    {"content", Json::array()},
                  {"stop_reason", nullptr}, {"usage", {{"input_tokens", 10}, {"output_tokens", 1}}}};
  switch (in.pick(5)) {
    case 1:
      message["content"] = field_value(in);
      break;
    case 2:
      message["usage"][kCountKeys[in.pick(kCountKeys.size())]] = count_value(in);
      break;
    case 3:
      message["usage"] = field_value(in);
      break;
    case 4:
      return field_value(in);
    default:
      break;
  }
  return message;
}

Json block_shape(Input& in) {
  switch (in.pick(6)) {
    case 0:
      return {{"type", "text"}, {"text", ""}};
    case 1:
      return {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "answer"}, {"input", Json::object()}};
    case 2:
      return {{"type", "thinking"}, {"thinking", ""}};
    case 3:
      return {{"type", "text"}, {"text", field_value(in)}};
    case 4:
      return {{"type", "redacted_thinking"}, {"data", "z"}};
    default:
      return field_value(in);
  }
}

Json delta_shape(Input& in) {
  static constexpr std::array<std::pair<const char*, const char*>, 6> kDeltas = {
      {{"text_delta", "text"},
       {"input_json_delta", "partial_json"},
       {"thinking_delta", "thinking"},
       {"signature_delta", "signature"},
       {"citations_delta", "citation"},
       {"other_delta", "other"}}};
  const std::size_t kind = in.pick(kDeltas.size() + 1);
  if (kind == kDeltas.size()) return field_value(in);
  Json delta = {{"type", kDeltas[kind].first}};
  const std::size_t value = in.pick(3);
  if (value == 0) delta[kDeltas[kind].second] = "piece";
  if (value == 1) delta[kDeltas[kind].second] = field_value(in);
  return delta;
}

std::string event_text(const Json& data) {
  const Json& type = data["type"];
  return "event: " + (type.is_string() ? type.get<std::string>() : "x") + "\ndata: " + ardel::to_json_text(data) +
         "\n\n";
}

std::string build_body(Input& in) {
  std::string body;
  while (in.more()) {
    switch (in.pick(12)) {
      case 0:
        body += event_text({{"type", "message_start"}, {"message", message_shape(in)}});
        break;
      case 1:
        body += event_text(
            {{"type", "content_block_start"}, {"index", index_value(in)}, {"content_block", block_shape(in)}});
        break;
      case 2:
        body +=
            event_text({{"type", "content_block_delta"}, {"index", index_value(in)}, {"delta", delta_shape(in)}});
        break;
      case 3:
        body += event_text({{"type", "content_block_stop"}, {"index", index_value(in)}});
        break;
      case 4: {
        Json delta = {{"stop_reason", field_value(in)}};
        delta[kExtraKeys[in.pick(kExtraKeys.size())]] = field_value(in);
        Json usage = {{kCountKeys[in.pick(kCountKeys.size())], count_value(in)}};
        if (in.pick(4) == 0) delta = field_value(in);
        body += event_text({{"type", "message_delta"}, {"delta", delta}, {"usage", usage}});
        break;
      }
      case 5:
        body += event_text({{"type", "message_stop"}});
        break;
      case 6:
        body += event_text({{"type", "ping"}});
        break;
      case 7: {
        constexpr std::array<const char*, 5> kErrors = {"overloaded_error", "rate_limit_error",
                                                        "authentication_error", "api_error", "permission_error"};
        body +=
            event_text({{"type", "error"},
                        {"error", {{"type", kErrors[in.pick(kErrors.size())]}, {"message", field_value(in)}}}});
        break;
      }
      case 8:
        body += event_text({{"type", "future_event"}, {"value", field_value(in)}});
        break;
      case 9: {
        constexpr std::array<const char*, 5> kLines = {": a comment\n", "event: ping\n\n", "data: {\"type\":\"pi",
                                                       "\r\n", "data:{\"type\":\"ping\"}\r\n\r\n"};
        body += kLines[in.pick(kLines.size())];
        break;
      }
      case 10:
        body += event_text(
            {{"type", "content_block_delta"},
             {"index", index_value(in)},
             {"delta", {{"type", "input_json_delta"}, {"partial_json", kFragments[in.pick(kFragments.size())]}}}});
        break;
      default: {
        const std::size_t length = in.next();
        std::string raw = "data: ";
        for (std::size_t i = 0; i < length && in.more(); ++i) raw += static_cast<char>(in.next());
        body += raw + "\n\n";
        break;
      }
    }
  }
  return body;
}

bool count_fits(std::int64_t count) { return count >= 0 && count <= ardel::core::kMaxTokenCount; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::size_t piece = 1 + in.next();
  const std::string body = build_body(in);

  ardel::core::EventStreamReader reader;
  for (std::size_t at = 0; at < body.size(); at += piece) reader.take(std::string_view(body).substr(at, piece));
  const ardel::core::ProviderAnswer in_pieces = reader.finish();
  const ardel::core::ProviderAnswer whole = ardel::core::read_provider_answer(200, "text/event-stream", body);

  using Kind = ardel::core::ProviderAnswer::Kind;
  ardel::fuzz::check(in_pieces.kind == whole.kind, "pieces read as the whole body does");
  ardel::fuzz::check(in_pieces.content == whole.content, "pieces give the same content");
  const auto& tokens = in_pieces.tokens;
  ardel::fuzz::check(count_fits(tokens.input) && count_fits(tokens.output) && count_fits(tokens.cache_read) &&
                         count_fits(tokens.cache_write),
                     "every token count is within 0 to 2^53");
  if (in_pieces.kind == Kind::Message) {
    ardel::fuzz::check(in_pieces.content.is_array(), "a message's content is a list");
    for (const Json& block : in_pieces.content) ardel::fuzz::check(block.is_object(), "each block is an object");
    static_cast<void>(ardel::to_json_text(in_pieces.content));
  } else {
    ardel::fuzz::check(!in_pieces.summary.empty(), "every fault is summed up for the call record");
  }
  return 0;
}
