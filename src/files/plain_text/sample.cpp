#include "files/plain_text/sample.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ardel::files {
namespace {

// The sample of a long file is drawn from this many stretches of equal length.
constexpr std::size_t kStretches = 16;

bool is_past_ascii(char byte) { return static_cast<std::uint8_t>(byte) >= 0x80; }

// The next byte at or after `from` that tells an encoding: one past ASCII, or the start of a
// seven-bit escape (ESC, or HZ's "~{"). Each kind's next place is kept until passed.
class EncodingMarks {
 public:
  explicit EncodingMarks(std::string_view bytes)
      : bytes_(bytes), high_(skip_ascii(bytes, 0)), escape_(bytes.find('\x1B')), hz_(bytes.find("~{")) {}

  std::size_t next(std::size_t from) {
    if (high_ < from) high_ = skip_ascii(bytes_, from);
    if (escape_ < from) escape_ = bytes_.find('\x1B', from);
    if (hz_ < from) hz_ = bytes_.find("~{", from);
    return std::min({high_, escape_, hz_, bytes_.size()});
  }

 private:
  std::string_view bytes_;
  std::size_t high_;
  std::size_t escape_;
  std::size_t hz_;
};

// A space, tab or line end: part of no multi-byte character in any page, nor of a seven-bit
// escape, and in ISO-2022 and HZ written only in ASCII's mode.
bool is_blank(char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// How much of the line at `start` fits `room` bytes (fewer than the line's) without cutting a
// character: up to its last blank that fits; 0 if none.
std::size_t fitting_part(std::string_view stretch, std::size_t start, std::size_t room) {
  for (std::size_t length = room; length > 0; --length)
    if (is_blank(stretch[start + length])) return length;
  return 0;
}

// Lines of `stretch` that tell an encoding, appended to `sample` until it holds `budget` more
// bytes; a line longer than what is left is cut between two characters and ended.
void take_lines(std::string_view stretch, std::size_t budget, std::string& sample) {
  const std::size_t goal = sample.size() + budget;
  EncodingMarks marks(stretch);
  for (std::size_t from = 0; sample.size() < goal;) {
    const std::size_t mark = marks.next(from);
    if (mark >= stretch.size()) break;
    const std::size_t feed = mark == 0 ? std::string_view::npos : stretch.rfind('\n', mark - 1);
    const std::size_t start = feed == std::string_view::npos || feed < from ? from : feed + 1;
    std::size_t end = stretch.find('\n', mark);
    end = end == std::string_view::npos ? stretch.size() : end + 1;
    const std::size_t room = goal - sample.size();
    if (end - start > room) {
      // Ended as a line, so that no escape of the next stretch's follows one of its own.
      const std::size_t part = fitting_part(stretch, start, room - 1);
      if (part > 0) sample.append(stretch.substr(start, part)).push_back('\n');
      break;
    }
    sample.append(stretch.substr(start, end - start));
    from = end;
  }
}

}  // namespace

std::size_t skip_ascii(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (std::uint64_t word = 0; at + sizeof word <= bytes.size(); at += sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && !is_past_ascii(bytes[at])) ++at;
  return at;
}

std::size_t count_past_ascii(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t at = skip_ascii(bytes, 0); at < bytes.size(); at = skip_ascii(bytes, at + 1)) ++count;
  return count;
}

std::string evidence_sample(std::string_view bytes) {
  std::string sample;
  if (bytes.size() <= kEvidenceSampleBytes) {
    take_lines(bytes, kEvidenceSampleBytes, sample);
    return sample;
  }
  // Each stretch runs from a line start to a line start (or, in a line longer than a stretch,
  // from a blank to a blank), so no character is cut at either end.
  const std::size_t length = bytes.size() / kStretches;
  const auto boundary_from = [&](std::size_t at) {
    const std::string_view span = bytes.substr(at, length);
    std::size_t found = span.find('\n');
    if (found == std::string_view::npos) found = span.find_first_of(" \t\r");
    return found == std::string_view::npos ? at : at + found + 1;
  };
  for (std::size_t index = 0; index < kStretches; ++index) {
    const std::size_t start = index == 0 ? 0 : boundary_from(index * length);
    const std::size_t end =
        index + 1 == kStretches ? bytes.size() : std::max(start, boundary_from((index + 1) * length));
    // What an earlier stretch left unused goes to the later ones.
    const std::size_t budget = (kEvidenceSampleBytes - sample.size()) / (kStretches - index);
    take_lines(bytes.substr(start, end - start), budget, sample);
  }
  return sample;
}

}  // namespace ardel::files
