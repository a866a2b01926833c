/*
 * Turns the bytes of a messages API answer into one ProviderAnswer. A 200 event stream goes
 * through EventStreamReader, whose Assembly cuts bytes into lines, lines into events, and lets
 * each event change one growing message; other answers are parsed as a single JSON text. Both ways
 * hand a complete message to from_message, so streamed and whole messages pass the same checks.
 * Bytes go to take() in order and finish() comes once at the end, because it moves the content
 * out. Failures are told by the answer's kind and summary, along with the token counts that could
 * still be read.
 */
#include "core/provider_answer.hpp"

#include <optional>
#include <vector>

#include "core/request.hpp"
#include "records/ascii_case.hpp"

namespace ardel::core {
namespace {

constexpr std::size_t kMaxDetailBytes = 300;

// A count as the answer reports it: absent or null is none; anything but a whole number
// within 0…2^53 is no count at all.
std::optional<std::int64_t> count_at(const Json& usage, std::string_view key) {
  const Json& value = member(usage, key);
  if (value.is_null()) return 0;
  // Unsigned comes first because is_number_integer() is true for unsigned values too. The limit is
  // compared before the cast, so a count beyond the signed range cannot turn negative.
  if (value.is_number_unsigned()) {
    const std::uint64_t count = value.get<std::uint64_t>();
    if (count <= static_cast<std::uint64_t>(kMaxTokenCount)) return static_cast<std::int64_t>(count);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    const std::int64_t count = value.get<std::int64_t>();
    if (count >= 0 && count <= kMaxTokenCount) return count;
  }
  // Fractions and floats such as 12.0 end here, as do text and negative numbers.
  return std::nullopt;
}

// The usage's counts; none when one of them cannot be right.
std::optional<TokenUsage> tokens_of(const Json& usage) {
  const auto input = count_at(usage, "input_tokens");
  const auto output = count_at(usage, "output_tokens");
  const auto cache_read = count_at(usage, "cache_read_input_tokens");
  const auto cache_write = count_at(usage, "cache_creation_input_tokens");
  // One bad count discards the other three as well, so a caller never gets a partly right usage.
  if (!input || !output || !cache_read || !cache_write) return std::nullopt;
  return TokenUsage{*input, *output, *cache_read, *cache_write};
}

// The provider's own error text, cut at a character boundary.
std::string detail_of(const Json& error) {
  const Json& message = member(error, "message");
  if (!message.is_string()) return {};
  std::string text = to_valid_utf8(message.get_ref<const std::string&>());
  if (text.size() > kMaxDetailBytes) {
    // text[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
    // would split a character, so it moves back: with a two-byte character at 299 and 300, cut
    // goes from 300 to 299 and the whole character is left out.
    std::size_t cut = kMaxDetailBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

bool is_text_or_null(const Json& value) { return value.is_string() || value.is_null(); }

}  // namespace

bool is_event_stream(std::string_view content_type) {
  constexpr std::string_view kType = "text/event-stream";
  // Only the start is compared, without regard to case, since parameters may follow the type.
  if (content_type.size() < kType.size() || records::ascii_lower(content_type.substr(0, kType.size())) != kType)
    return false;
  // The type must end here or be followed by a separator: "text/event-stream; charset=utf-8"
  // passes, "text/event-streams" does not.
  return content_type.size() == kType.size() || content_type[kType.size()] == ';' ||
         content_type[kType.size()] == ' ';
}

// Puts a streamed message back together, event by event, into the form the API answers
// without streaming.
class EventStreamReader::Assembly {
 public:
  // Bytes are read only in More. The other three are final: once one is reached, nothing in this
  // class leaves it.
  enum class Step { More, Done, Unreadable, Error };

  // The bytes of the body as they come: lines end at CR, LF or CR LF; an empty line ends
  // an event, whose data lines are joined by LF.
  void take(std::string_view bytes) {
    // The loop also ends when an event settles the outcome, so whatever follows message_stop or an
    // error is ignored.
    while (!bytes.empty() && step_ == Step::More) {
      // The LF of a CR LF pair may arrive in the next piece, so the CR is remembered across calls.
      // Without this the LF would count as an empty line and end the event too early.
      if (after_cr_ && bytes.front() == '\n') bytes.remove_prefix(1);
      after_cr_ = false;
      const std::size_t end = bytes.find_first_of("\r\n");
      if (end == std::string_view::npos) {
        // The line's end has not arrived yet; the piece waits in line_ for the next call.
        line_ += bytes;
        return;
      }
      after_cr_ = bytes[end] == '\r';
      if (line_.empty()) {
        // A line that lies whole within the piece is passed as a view, without going through
        // line_.
        take_line(bytes.substr(0, end), nullptr);
      } else {
        line_ += bytes.substr(0, end);
        take_line(line_, &line_);
        // take_line may have moved from line_, which leaves its value unspecified, so it is set to
        // empty before the next line begins.
        line_ = std::string();
      }
      bytes.remove_prefix(end + 1);
    }
  }

  Step step() const { return step_; }
  Json& message() { return message_; }
  const Json& error() const { return error_; }

 private:
  // One line; `owner` holds it when it was put together from several pieces, so that a
  // long data line is moved rather than copied.
  void take_line(std::string_view line, std::string* owner) {
    if (line.empty()) {
      // An empty line with no data before it, such as the second of two in a row or one after a
      // comment, is no event.
      if (has_data_) {
        step_ = take_event(data_);
        data_ = std::string();
        has_data_ = false;
      }
      return;
    }
    if (line.front() == ':') return;  // a comment
    const std::size_t colon = line.find(':');
    // Without a colon, find gives npos and the whole line is the field name, so a bare "data" is a
    // data line with an empty value.
    if (line.substr(0, colon) != "data") return;  // the data's own type names the event
    std::size_t skip = colon == std::string_view::npos ? line.size() : colon + 1;
    // A single space after the colon belongs to the format, not the value: for "data: {}" skip
    // goes from 5 to 6, and further spaces are kept.
    if (skip < line.size() && line[skip] == ' ') ++skip;
    if (has_data_) {
      data_ += '\n';
      data_ += line.substr(skip);
    } else if (owner != nullptr) {
      // `line` views the owner's storage, so it must not be used once the erase has shifted the
      // text.
      owner->erase(0, skip);
      data_ = std::move(*owner);
    } else {
      data_ = line.substr(skip);
    }
    has_data_ = true;
  }

  // Applies one complete event and returns the next step. The pieces of the event are moved into
  // message_ where possible, so the event is used up.
  Step take_event(std::string_view data) {
    auto read = read_json_text(data);
    if (!read) return Step::Unreadable;
    Json event = std::move(*read);
    const Json& type = member(event, "type");
    if (!type.is_string()) return Step::Unreadable;
    const std::string& name = type.get_ref<const std::string&>();
    // Pings and errors are handled ahead of the check for a started message, because both are
    // accepted before message_start.
    if (name == "ping") return Step::More;
    if (name == "error") {
      error_ = member(event, "error");
      return Step::Error;
    }
    if (name == "message_start") {
      // message_ is null only until the first message_start, so a second one is refused instead of
      // wiping what was gathered.
      if (!message_.is_null() || !member(event, "message").is_object()) return Step::Unreadable;
      message_ = std::move(event["message"]);
      // Whatever content the start carried is replaced by an empty array, so that a block's index
      // is its position in the array.
      message_["content"] = Json::array();
      return Step::More;
    }
    // From here on every event needs a started message, even one of an unknown type.
    if (!message_.is_object()) return Step::Unreadable;
    if (name == "content_block_start") return start_block(event);
    if (name == "content_block_delta") return add_delta(event);
    if (name == "content_block_stop") {
      auto index = open_index(event);
      if (!index) return Step::Unreadable;
      close_block(*index);
      return Step::More;
    }
    if (name == "message_delta") return change_message(event);
    if (name == "message_stop") {
      // Blocks that had no stop event are closed here, so that their collected input is still
      // parsed.
      for (std::size_t index = 0; index < open_.size(); ++index)
        if (open_[index]) close_block(index);
      // A tool's input that does not read is the answer cut off at the output limit, or
      // no answer at all.
      if (input_unread_ && member(message_, "stop_reason") != "max_tokens") return Step::Unreadable;
      return Step::Done;
    }
    return Step::More;  // an event this reader does not know yet
  }

  Json& content() { return message_["content"]; }

  // Blocks must start in order: with two present, only index 2 is accepted. This keeps content,
  // open_ and partial_inputs_ at the same length, which the other handlers rely on when they index
  // all three.
  Step start_block(Json& event) {
    const Json& index = member(event, "index");
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() != content().size()) return Step::Unreadable;
    if (!member(event, "content_block").is_object()) return Step::Unreadable;
    content().push_back(std::move(event["content_block"]));
    open_.push_back(true);
    partial_inputs_.emplace_back();
    return Step::More;
  }

  // Gives the index of a block that is started and not yet closed. A delta or stop for a closed
  // block therefore makes the stream unreadable. The range is checked on the 64-bit value before
  // it is narrowed.
  std::optional<std::size_t> open_index(const Json& event) const {
    const Json& index = member(event, "index");
    if (!index.is_number_unsigned() || index.get<std::uint64_t>() >= open_.size()) return std::nullopt;
    const auto at = static_cast<std::size_t>(index.get<std::uint64_t>());
    if (!open_[at]) return std::nullopt;
    return at;
  }

  // Adds a piece of text to the block's member. An absent, null or empty member takes the piece by
  // move; a longer one is extended. False when either side is not text.
  static bool append_text(Json& block, const char* key, Json& piece) {
    if (!piece.is_string()) return false;
    Json& text = block[key];
    if (text.is_null() || (text.is_string() && text.get_ref<std::string&>().empty())) {
      text = std::move(piece);
      return true;
    }
    if (!text.is_string()) return false;
    text.get_ref<std::string&>() += piece.get_ref<const std::string&>();
    return true;
  }

  Step add_delta(Json& event) {
    auto index = open_index(event);
    if (!index || !member(event, "delta").is_object()) return Step::Unreadable;
    Json& delta = event["delta"];
    if (!member(delta, "type").is_string()) return Step::Unreadable;
    Json& block = content()[*index];
    const std::string type = delta["type"].get<std::string>();
    // Stays true for a delta type not listed below, which is then skipped without failing the
    // stream.
    bool fits = true;
    if (type == "text_delta") {
      fits = delta.contains("text") && append_text(block, "text", delta["text"]);
    } else if (type == "thinking_delta") {
      fits = delta.contains("thinking") && append_text(block, "thinking", delta["thinking"]);
    } else if (type == "signature_delta") {
      fits = member(delta, "signature").is_string();
      // A signature comes whole and replaces the one before, unlike text, which is appended.
      if (fits) block["signature"] = std::move(delta["signature"]);
    } else if (type == "input_json_delta") {
      const Json& partial = member(delta, "partial_json");
      fits = partial.is_string();
      // A piece may break off anywhere, such as `{"a":` followed by `1}`, so pieces are only
      // collected here and parsed in close_block.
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
  // Pieces that do not read leave it too, and mark the message.
  void close_block(std::size_t index) {
    open_[index] = false;
    std::string partial = std::move(partial_inputs_[index]);
    partial_inputs_[index] = std::string();
    if (partial.empty()) return;
    auto input = read_json_text(partial);
    partial = std::string();
    if (!input) {
      // Whether this is a fault depends on the stop reason, which may still be to come in a
      // message_delta, so the decision waits for message_stop.
      input_unread_ = true;
      return;
    }
    content()[index]["input"] = std::move(*input);
  }

  // A message's delta changes its stop reason and stop sequence, and its usage; nothing else.
  Step change_message(const Json& event) {
    const Json& delta = member(event, "delta");
    const Json& usage = member(event, "usage");
    if (!delta.is_object() && !delta.is_null()) return Step::Unreadable;
    if (!usage.is_object() && !usage.is_null()) return Step::Unreadable;
    for (const char* key : {"stop_reason", "stop_sequence"}) {
      // An absent key keeps the earlier value, while an explicit null overwrites it.
      if (!delta.is_object() || !delta.contains(key)) continue;
      if (!is_text_or_null(delta[key])) return Step::Unreadable;
      message_[key] = delta[key];
    }
    if (usage.is_object()) {
      Json& total = message_["usage"];
      if (!total.is_object()) total = Json::object();
      // With 25 input and 1 output tokens from the start, a delta of 15 output tokens gives 25 and
      // 15, not 16.
      for (const auto& [key, value] : usage.items()) total[key] = value;  // counts so far, not increments
    }
    return Step::More;
  }

  Step step_ = Step::More;
  // The unfinished line carried from one take() to the next.
  std::string line_;
  bool after_cr_ = false;
  std::string data_;
  // Kept apart from data_, because a data line with an empty value still counts as data.
  bool has_data_ = false;
  Json message_;
  Json error_;
  // Runs parallel to the content array, like partial_inputs_: one entry for each started block.
  std::vector<bool> open_;
  std::vector<std::string> partial_inputs_;
  bool input_unread_ = false;
};

namespace {

// Takes the answer by value and hands it back, so the tokens and detail already set are kept.
ProviderAnswer with_kind(ProviderAnswer answer, ProviderAnswer::Kind kind, std::string summary) {
  answer.kind = kind;
  answer.summary = std::move(summary);
  return answer;
}

// Zero counts in place of ones that cannot be right; false when there were such.
bool take_tokens(ProviderAnswer& answer, const Json& usage) {
  auto tokens = tokens_of(usage);
  answer.tokens = tokens.value_or(TokenUsage{});
  return tokens.has_value();
}

// Tokens are read first, so that an answer without usable content still reports what it cost. A
// stop reason that is not text becomes the empty string.
ProviderAnswer from_message(ProviderAnswer answer, Json& message) {
  if (!take_tokens(answer, member(message, "usage")))
    return with_kind(std::move(answer), ProviderAnswer::Kind::Unreadable, "a token count that cannot be right");
  if (!message.is_object() || !member(message, "content").is_array())
    return with_kind(std::move(answer), ProviderAnswer::Kind::Unreadable, "HTTP 200: no message");
  answer.kind = ProviderAnswer::Kind::Message;
  answer.content = std::move(message["content"]);
  const Json& stop = member(message, "stop_reason");
  answer.stop_reason = stop.is_string() ? stop.get<std::string>() : std::string();
  return answer;
}

}  // namespace

EventStreamReader::EventStreamReader() : assembly_(std::make_unique<Assembly>()) {}
// Defined here and not in the header, because unique_ptr needs the complete Assembly to destroy
// it.
EventStreamReader::~EventStreamReader() = default;

void EventStreamReader::take(std::string_view bytes) { assembly_->take(bytes); }

ProviderAnswer EventStreamReader::finish() {
  ProviderAnswer answer;
  Assembly& assembly = *assembly_;
  if (assembly.step() == Assembly::Step::Done) return from_message(std::move(answer), assembly.message());
  // A cut or failed stream still reports the counts it got as far as. The result is ignored: bad
  // counts become zero and leave the kind to the step.
  take_tokens(answer, member(assembly.message(), "usage"));
  switch (assembly.step()) {
    case Assembly::Step::Done:
    case Assembly::Step::More:
      return with_kind(std::move(answer), ProviderAnswer::Kind::Cut, "the stream ended before its message");
    case Assembly::Step::Unreadable:
      return with_kind(std::move(answer), ProviderAnswer::Kind::Unreadable, "an event could not be read");
    case Assembly::Step::Error:
      break;
  }
  const Json& type = member(assembly.error(), "type");
  const std::string name = type.is_string() ? to_valid_utf8(type.get<std::string>()) : "error";
  answer.detail = detail_of(assembly.error());
  std::string summary = "error event " + name + (answer.detail.empty() ? "" : ": " + answer.detail);
  // Error names sort into the same kinds as the HTTP statuses in read_provider_answer, so callers
  // need not know whether the answer was streamed.
  if (name == "overloaded_error" || name == "rate_limit_error")
    return with_kind(std::move(answer), ProviderAnswer::Kind::RateLimited, std::move(summary));
  if (name == "authentication_error" || name == "permission_error")
    return with_kind(std::move(answer), ProviderAnswer::Kind::Refused, std::move(summary));
  return with_kind(std::move(answer), ProviderAnswer::Kind::Failed, std::move(summary));
}

ProviderAnswer read_provider_answer(long status, std::string_view content_type, std::string_view body) {
  if (status == 200 && is_event_stream(content_type)) {
    EventStreamReader reader;
    reader.take(body);
    return reader.finish();
  }
  auto read = read_json_text(body);
  // A body that does not read as JSON becomes null; a 502 with an HTML page then has no detail and
  // the summary "HTTP 502".
  Json parsed = read ? std::move(*read) : Json();
  ProviderAnswer answer;
  if (status == 200) return from_message(std::move(answer), parsed);
  take_tokens(answer, member(parsed, "usage"));
  answer.detail = detail_of(member(parsed, "error"));
  std::string summary = "HTTP " + std::to_string(status) + (answer.detail.empty() ? "" : ": " + answer.detail);
  if (status == 401 || status == 403)
    return with_kind(std::move(answer), ProviderAnswer::Kind::Refused, std::move(summary));
  if (status == 429 || status == 529)
    return with_kind(std::move(answer), ProviderAnswer::Kind::RateLimited, std::move(summary));
  return with_kind(std::move(answer), ProviderAnswer::Kind::Failed, std::move(summary));
}

}  // namespace ardel::core
