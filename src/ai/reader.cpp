#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "ai/component.hpp"
#include "ai/utf8.hpp"

namespace ardel::ai {
namespace {

constexpr std::size_t kReaderBufferSize = 8192;

// Reads LF-terminated lines (the LF and one CR before it dropped); a last line without an
// LF counts too. Ends at the end of the stream, a read error, or a line that is not UTF-8.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  bool next(std::string& line) {
    line.clear();
    for (;;) {
      if (start_ == end_ && !fill()) {
        if (line.empty() || failed_) return false;
        return finish(line);
      }
      std::string_view available(buffer_ + start_, end_ - start_);
      std::size_t lf = available.find('\n');
      if (lf == std::string_view::npos) {
        line.append(available);
        start_ = end_;
        continue;
      }
      line.append(available.substr(0, lf));
      start_ += lf + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return finish(line);
    }
  }

 private:
  bool fill() {
    for (;;) {
      ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed_ = true;
      if (n <= 0) return false;
      start_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
  }
  static bool finish(const std::string& line) { return is_valid_utf8(line); }

  int fd_;
  char buffer_[kReaderBufferSize];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

// The request id of a reply: a non-negative integer written without fraction or exponent.
std::optional<std::uint64_t> reply_id(const Json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto id = reply.find("id");
  if (id == reply.end()) return std::nullopt;
  if (id->is_number_unsigned()) return id->get<std::uint64_t>();
  if (id->is_number_integer() && id->get<std::int64_t>() == 0) return 0;  // written -0
  return std::nullopt;
}

AiOutcome outcome_of(Json& reply) {
  auto error = reply.find("error");
  if (error != reply.end()) {
    std::string compact = to_json_text(*error);
    auto decoded = ai_error_from_json(std::move(*error));
    if (decoded) return unexpected(std::move(decoded.value()));
    return unexpected(new_ai_error_owned("server", std::move(compact)));
  }
  auto result = reply.find("result");
  return result == reply.end() ? Json() : std::move(*result);
}

void handle_line(PendingAiRequests& pending, const std::string& line) {
  Json reply = Json::parse(line, nullptr, false);
  if (reply.is_discarded()) return;
  std::optional<std::uint64_t> id = reply_id(reply);
  if (!id) return;
  std::lock_guard guard(pending.lock);
  std::optional<ReplyCompleter> completer = pending.take_locked(*id);
  if (!completer) return;
  completer->complete(outcome_of(reply));
}

}  // namespace

void run_ai_reply_reader(std::shared_ptr<PendingAiRequests> pending, FileDescriptor output,
                         std::shared_ptr<std::atomic<bool>> output_ended) {
  {
    LineReader reader(output.get());
    std::string line;
    while (reader.next(line)) handle_line(*pending, line);
  }
  output.reset();
  std::unordered_map<std::uint64_t, ReplyCompleter> waiting;
  {
    std::lock_guard guard(pending->lock);
    output_ended->store(true);
    waiting.swap(pending->slots);
  }
  // Each completer, dropped without an outcome, fails its request as stopped.
  waiting.clear();
}

}  // namespace ardel::ai
