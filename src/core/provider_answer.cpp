#include "core/provider_answer.hpp"

#include <optional>
#include <vector>

#include "core/request.hpp"

namespace ardel::core {
namespace {

constexpr std::size_t kMaxDetailBytes = 300;

std::int64_t count_at(const Json& usage, std::string_view key) {
  const Json& value = member(usage, key);
  return value.is_number_integer() ? value.get<std::int64_t>() : 0;
}

TokenUsage tokens_of(const Json& usage) {
  return {count_at(usage, "input_tokens"), count_at(usage, "output_tokens"),
          count_at(usage, "cache_read_input_tokens"), count_at(usage, "cache_creation_input_tokens")};
}

// The provider's own error text, cut at a character boundary.
std::string detail_of(const Json& error) {
  const Json& message = member(error, "message");
  if (!message.is_string()) return {};
  std::string text = to_valid_utf8(message.get_ref<const std::string&>());
  if (text.size() > kMaxDetailBytes) {
    std::size_t cut = kMaxDetailBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

bool is_event_stream(std::string_view content_type) {
  constexpr std::string_view kType = "text/event-stream";
  if (content_type.size() < kType.size()) return false;
  for (std::size_t i = 0; i < kType.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(content_type[i])) != kType[i]) return false;
  return content_type.size() == kType.size() || content_type[kType.size()] == ';' ||
         content_type[kType.size()] == ' ';
}

// Calls `on_event` with the data of each complete event of a server-sent event stream
// (its data lines joined by LF) until it answers false. An event still open when the body
// ends is not complete: its stream was cut.
template <class OnEvent>
void for_each_event(std::string_view body, OnEvent on_event) {
  std::string data;
  bool has_data = false;
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t end = body.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return;
    const std::string_view line = body.substr(at, end - at);
    at = end + 1;
    if (body[end] == '\r' && at < body.size() && body[at] == '\n') ++at;
    if (line.empty()) {
      if (has_data && !on_event(std::string_view(data))) return;
      data.clear();
      has_data = false;
      continue;
    }
    if (line.front() == ':') continue;  // a comment
    const std::size_t colon = line.find(':');
    if (line.substr(0, colon) != "data") continue;  // the data's own type names the event
    std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (has_data) data += '\n';
    data += value;
    has_data = true;
  }
}

// Puts a streamed message back together, event by event, into the form the API answers
// without streaming.
class MessageAssembly {
 public:
  enum class Step { More, Done, Unreadable, Error };

  Step take(std::string_view data) {
    auto read = read_json_text(data);
    if (!read) return Step::Unreadable;
    Json event = std::move(*read);
    const Json& type = member(event, "type");
    if (!type.is_string()) return Step::Unreadable;
    const std::string& name = type.get_ref<const std::string&>();
    if (name == "ping") return Step::More;
    if (name == "error") {
      error_ = member(event, "error");
      return Step::Error;
    }
    if (name == "message_start") {
      if (!message_.is_null() || !member(event, "message").is_object()) return Step::Unreadable;
      message_ = std::move(event["message"]);
      message_["content"] = Json::array();
      return Step::More;
    }
    if (!message_.is_object()) return Step::Unreadable;
    if (name == "content_block_start") return start_block(event);
    if (name == "content_block_delta") return add_delta(event);
    if (name == "content_block_stop") {
      auto index = open_index(event);
      return index && close_block(*index) ? Step::More : Step::Unreadable;
    }
    if (name == "message_delta") return change_message(event);
    if (name == "message_stop") {
      for (std::size_t index = 0; index < open_.size(); ++index)
        if (open_[index] && !close_block(index)) return Step::Unreadable;
      return Step::Done;
    }
    return Step::More;  // an event this reader does not know yet
  }

  Json& message() { return message_; }
  const Json& error() const { return error_; }

 private:
  Json& content() { return message_["content"]; }

  Step start_block(Json& event) {
    const Json& index = member(event, "index");
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() != content().size()) return Step::Unreadable;
    if (!member(event, "content_block").is_object()) return Step::Unreadable;
    content().push_back(std::move(event["content_block"]));
    open_.push_back(true);
    partial_inputs_.emplace_back();
    return Step::More;
  }

  std::optional<std::size_t> open_index(const Json& event) const {
    const Json& index = member(event, "index");
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= open_.size()) return std::nullopt;
    const auto at = static_cast<std::size_t>(index.get<std::uint64_t>());
    if (!open_[at]) return std::nullopt;
    return at;
  }

  static bool append_text(Json& block, const char* key, const Json& piece) {
    if (!piece.is_string()) return false;
    Json& text = block[key];
    if (text.is_null()) text = "";
    if (!text.is_string()) return false;
    text.get_ref<std::string&>() += piece.get_ref<const std::string&>();
    return true;
  }

  Step add_delta(const Json& event) {
    auto index = open_index(event);
    const Json& delta = member(event, "delta");
    if (!index || !member(delta, "type").is_string()) return Step::Unreadable;
    Json& block = content()[*index];
    const std::string& type = delta["type"].get_ref<const std::string&>();
    bool fits = true;
    if (type == "text_delta") {
      fits = append_text(block, "text", member(delta, "text"));
    } else if (type == "thinking_delta") {
      fits = append_text(block, "thinking", member(delta, "thinking"));
    } else if (type == "signature_delta") {
      fits = member(delta, "signature").is_string();
      if (fits) block["signature"] = delta["signature"];
    } else if (type == "input_json_delta") {
      const Json& partial = member(delta, "partial_json");
      fits = partial.is_string();
      if (fits) partial_inputs_[*index] += partial.get_ref<const std::string&>();
    } else if (type == "citations_delta") {
      Json& citations = block["citations"];
      if (citations.is_null()) citations = Json::array();
      fits = citations.is_array();
      if (fits) citations.push_back(member(delta, "citation"));
    }
    return fits ? Step::More : Step::Unreadable;
  }

  // A tool's input comes as pieces of one JSON text; none keeps the block's own input.
  bool close_block(std::size_t index) {
    open_[index] = false;
    std::string& partial = partial_inputs_[index];
    if (partial.empty()) return true;
    auto input = read_json_text(partial);
    partial.clear();
    partial.shrink_to_fit();
    if (!input) return false;
    content()[index]["input"] = std::move(*input);
    return true;
  }

  Step change_message(const Json& event) {
    const Json& delta = member(event, "delta");
    const Json& usage = member(event, "usage");
    if (!delta.is_object() && !delta.is_null()) return Step::Unreadable;
    if (!usage.is_object() && !usage.is_null()) return Step::Unreadable;
    if (delta.is_object())
      for (const auto& [key, value] : delta.items()) message_[key] = value;
    if (usage.is_object()) {
      Json& total = message_["usage"];
      if (!total.is_object()) total = Json::object();
      for (const auto& [key, value] : usage.items()) total[key] = value;  // counts so far, not increments
    }
    return Step::More;
  }

  Json message_;
  Json error_;
  std::vector<bool> open_;
  std::vector<std::string> partial_inputs_;
};

ProviderAnswer with_kind(ProviderAnswer answer, ProviderAnswer::Kind kind, std::string summary) {
  answer.kind = kind;
  answer.summary = std::move(summary);
  return answer;
}

ProviderAnswer from_message(ProviderAnswer answer, Json& message) {
  answer.tokens = tokens_of(member(message, "usage"));
  if (!message.is_object() || !member(message, "content").is_array())
    return with_kind(std::move(answer), ProviderAnswer::Kind::Unreadable, "HTTP 200: no message");
  answer.kind = ProviderAnswer::Kind::Message;
  answer.content = std::move(message["content"]);
  const Json& stop = member(message, "stop_reason");
  answer.stop_reason = stop.is_string() ? stop.get<std::string>() : std::string();
  return answer;
}

ProviderAnswer from_stream(std::string_view body) {
  ProviderAnswer answer;
  MessageAssembly assembly;
  MessageAssembly::Step last = MessageAssembly::Step::More;
  for_each_event(body, [&](std::string_view data) {
    last = assembly.take(data);
    return last == MessageAssembly::Step::More;
  });
  switch (last) {
    case MessageAssembly::Step::Done:
      return from_message(std::move(answer), assembly.message());
    case MessageAssembly::Step::More:
      answer.tokens = tokens_of(member(assembly.message(), "usage"));
      return with_kind(std::move(answer), ProviderAnswer::Kind::Cut, "the stream ended before its message");
    case MessageAssembly::Step::Unreadable:
      answer.tokens = tokens_of(member(assembly.message(), "usage"));
      return with_kind(std::move(answer), ProviderAnswer::Kind::Unreadable, "an event could not be read");
    case MessageAssembly::Step::Error:
      break;
  }
  answer.tokens = tokens_of(member(assembly.message(), "usage"));
  const Json& type = member(assembly.error(), "type");
  const std::string name = type.is_string() ? to_valid_utf8(type.get<std::string>()) : "error";
  answer.detail = detail_of(assembly.error());
  std::string summary = "error event " + name + (answer.detail.empty() ? "" : ": " + answer.detail);
  if (name == "overloaded_error" || name == "rate_limit_error")
    return with_kind(std::move(answer), ProviderAnswer::Kind::RateLimited, std::move(summary));
  if (name == "authentication_error" || name == "permission_error")
    return with_kind(std::move(answer), ProviderAnswer::Kind::Refused, std::move(summary));
  return with_kind(std::move(answer), ProviderAnswer::Kind::Failed, std::move(summary));
}

}  // namespace

ProviderAnswer read_provider_answer(long status, std::string_view content_type, std::string_view body) {
  if (status == 200 && is_event_stream(content_type)) return from_stream(body);
  auto read = read_json_text(body);
  Json parsed = read ? std::move(*read) : Json();
  ProviderAnswer answer;
  if (status == 200) return from_message(std::move(answer), parsed);
  answer.tokens = tokens_of(member(parsed, "usage"));
  answer.detail = detail_of(member(parsed, "error"));
  std::string summary = "HTTP " + std::to_string(status) + (answer.detail.empty() ? "" : ": " + answer.detail);
  if (status == 401 || status == 403)
    return with_kind(std::move(answer), ProviderAnswer::Kind::Refused, std::move(summary));
  if (status == 429 || status == 529)
    return with_kind(std::move(answer), ProviderAnswer::Kind::RateLimited, std::move(summary));
  return with_kind(std::move(answer), ProviderAnswer::Kind::Failed, std::move(summary));
}

}  // namespace ardel::core
