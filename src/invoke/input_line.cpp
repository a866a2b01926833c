/*
 * Cuts a descriptor's byte stream into lines and parses one line into a call. InputLines copies
 * pieces from a fixed buffer into the caller's string until an LF or the end of input, and bytes
 * after the LF wait in the buffer for the next call. read_input_line works on a finished line and
 * reports problems as text.
 */
#include "invoke/input_line.hpp"

#include "invoke/base64.hpp"
#include "records/records.hpp"

#include <unistd.h>

#include <cerrno>

namespace ardel::invoke {

Expected<InputCall, std::string> read_input_line(std::string_view line) {
  auto read = read_json_text(line);
  // Tested apart from other faults so that the sender learns the nesting was the problem.
  if (!read && read.error() == JsonTextFault::TooDeep)
    return unexpected("input line is refused: " + too_deep_reason());
  if (!read || !read->is_object()) return unexpected(std::string("input line is not a JSON object"));
  const Json& value = *read;
  const auto command = value.find("cmd");
  if (command == value.end() || !command->is_string())
    return unexpected(std::string("input line has no \"cmd\" text"));

  InputCall call{command->get<std::string>(), "{}", false};
  const auto bytes = value.find("bytes");
  // "bytes" wins when both keys are present; "args" is then not looked at.
  if (bytes != value.end()) {
    auto decoded = bytes->is_string() ? base64_decode(bytes->get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) return unexpected(std::string("input line's \"bytes\" is not base64 text"));
    call.body = std::move(*decoded);
    call.raw = true;
    return call;
  }
  const auto arguments = value.find("args");
  if (arguments != value.end()) call.body = to_json_text(*arguments);
  return call;
}

}  // namespace ardel::invoke

namespace ardel::invoke {

InputLines::Next InputLines::next(std::string& line) {
  line.clear();
  bool too_long = false;
  for (;;) {
    if (start_ == end_ && !fill()) {
      if (too_long) return Next::TooLong;
      // An empty line ended by an LF returns Line below; End needs empty text and no more input.
      return line.empty() ? Next::End : Next::Line;
    }
    const std::string_view available(buffer_.data() + start_, end_ - start_);
    const std::size_t lf = available.find('\n');
    const std::string_view piece = available.substr(0, lf);
    // Steps over the LF too: with "ab\ncd" the piece is "ab" and start_ advances by 3.
    start_ += lf == std::string_view::npos ? piece.size() : lf + 1;
    if (!too_long && line.size() + piece.size() > kMaxLineBytes) {
      too_long = true;  // the rest of the line is read and dropped
      line = std::string();
    }
    if (!too_long) line.append(piece);
    if (lf != std::string_view::npos) return too_long ? Next::TooLong : Next::Line;
  }
}

// Overwrites the buffer, so it may run only once start_ has reached end_. A read error other than
// EINTR counts as end of input.
bool InputLines::fill() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
}

}  // namespace ardel::invoke
