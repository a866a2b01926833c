#include <string>
#include <string_view>

#include "ai/component.hpp"
#include "ai/utf8.hpp"
#include "pipes/pipes.hpp"
#include "records/surrogates.hpp"

namespace ardel::ai {
namespace {

constexpr std::size_t kReaderBufferSize = 8192;
constexpr std::string_view kTooDeepMessage = "The AI component's reply nests too deeply to read.";

// The component's reply lines. They end at the end of the stream, a read error, or a line
// that is not UTF-8.
class ReplyLines {
 public:
  explicit ReplyLines(int fd) : lines_(fd, kReaderBufferSize) {}

  bool next(std::string& line) { return lines_.next(line) && !lines_.failed() && is_valid_utf8(line); }

 private:
  pipes::LineReader lines_;
};

// A request id: a non-negative integer written without fraction or exponent.
std::optional<std::uint64_t> request_id(const Json& id) {
  if (id.is_number_unsigned()) return id.get<std::uint64_t>();
  if (id.is_number_integer() && id.get<std::int64_t>() == 0) return 0;  // written -0
  return std::nullopt;
}

std::optional<std::uint64_t> reply_id(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto id = reply.find("id");
  if (id == reply.end()) return std::nullopt;
  return request_id(*id);
}

AiOutcome outcome_of(Json& reply) {
  auto error = reply.find("error");
  if (error != reply.end()) {
    std::string compact = to_json_text(*error);
    auto decoded = ai_error_from_json(*error);
    if (decoded) return unexpected(std::move(decoded.value()));
    return unexpected(new_ai_error_owned("server", std::move(compact)));
  }
  auto result = reply.find("result");
  return result == reply.end() ? Json() : std::move(*result);
}

// Finds the top-level "id" of a reply too deep to read into a value. The event parser
// does not recurse and nothing is built, so any depth is safe here.
class IdFinder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return scalar(Json()); }
  bool boolean(bool value) override { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(Json(value)); }
  bool string(string_t&) override { return scalar(Json()); }
  bool binary(binary_t&) override { return scalar(Json()); }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    id_key_ = depth_ == 1 && name == "id";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::optional<std::uint64_t> id() const { return id_ ? request_id(*id_) : std::nullopt; }

 private:
  bool scalar(Json value) {
    if (id_key_) id_ = std::move(value);
    id_key_ = false;
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0 && !object) return false;  // not an object: no id
    if (id_key_) id_ = Json();                 // an id that is a container is no id
    id_key_ = false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool id_key_ = false;
  std::optional<Json> id_;  // the later one wins, as in a value read whole
};

// The id of a well-formed reply object nesting too deep to read; none when there is none.
std::optional<std::uint64_t> id_of_too_deep_reply(std::string_view line) {
  IdFinder finder;
  if (!Json::sax_parse(line.begin(), line.end(), &finder)) return std::nullopt;
  return finder.id();
}

void handle_line(PendingAiRequests& pending, const OutputEnded& component, std::string_view line) {
  std::optional<ReplyLine> reply = read_reply_line(line);
  if (!reply) return;
  std::lock_guard guard(pending.lock);
  std::optional<ReplyCompleter> completer = pending.take_locked(reply->id, component);
  if (completer) completer->complete(std::move(reply->outcome));
}

}  // namespace

std::optional<ReplyLine> read_reply_line(std::string_view line) {
  auto reply = read_json_text(line);
  if (!reply) {
    if (reply.error() != JsonTextFault::TooDeep) return std::nullopt;
    // The id is found by a parser that, like every other, refuses a lone surrogate escape.
    auto id = id_of_too_deep_reply(with_lone_surrogates_replaced(line));
    if (!id) return std::nullopt;
    return ReplyLine{*id, unexpected(new_ai_error("server", kTooDeepMessage))};
  }
  std::optional<std::uint64_t> id = reply_id(*reply);
  if (!id) return std::nullopt;
  return ReplyLine{*id, outcome_of(*reply)};
}

void run_ai_reply_reader(const std::shared_ptr<PendingAiRequests>& pending, FileDescriptor output,
                         const OutputEnded& output_ended, const LinesHeard& lines_heard) {
  {
    ReplyLines reader(output.get());
    std::string line;
    while (reader.next(line)) {
      lines_heard->fetch_add(1);
      handle_line(*pending, output_ended, line);
    }
  }
  output.reset();
  // Each completer, dropped without an outcome, fails its request as stopped.
  pending->end_output(output_ended);
}

}  // namespace ardel::ai
