#include "files/plain_text/sample.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ardel::files {
namespace {

// The sample of a long file is drawn from this many stretches of equal length.
constexpr std::size_t kStretches = 16;
// Lines holding a byte past ASCII that the stretches do not are added up to this many bytes
// more.
constexpr std::size_t kRareLinesBytes = 8 * 1024;

// The high bit of each of eight bytes read as one word.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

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

// The line from `start` to `end` appended to `sample` if it fits `room` bytes, else cut
// between two characters and ended; whether it fitted.
bool append_line(std::string_view bytes, std::size_t start, std::size_t end, std::size_t room,
                 std::string& sample) {
  if (end - start <= room) {
    sample.append(bytes.substr(start, end - start));
    return true;
  }
  // Ended as a line, so that no escape of the next line's follows one of its own.
  const std::size_t part = room == 0 ? 0 : fitting_part(bytes, start, room - 1);
  if (part > 0) sample.append(bytes.substr(start, part)).push_back('\n');
  return false;
}

// Where the line holding `at` starts, not before `from`, and where it ends, past its line feed.
std::pair<std::size_t, std::size_t> line_around(std::string_view bytes, std::size_t at, std::size_t from) {
  const std::size_t feed = at == 0 ? std::string_view::npos : bytes.rfind('\n', at - 1);
  const std::size_t start = feed == std::string_view::npos || feed < from ? from : feed + 1;
  const std::size_t end = bytes.find('\n', at);
  return {start, end == std::string_view::npos ? bytes.size() : end + 1};
}

// Lines of `stretch` that tell an encoding, appended to `sample` until it holds `budget` more
// bytes; a line longer than what is left is cut between two characters and ended.
void take_lines(std::string_view stretch, std::size_t budget, std::string& sample) {
  const std::size_t goal = sample.size() + budget;
  EncodingMarks marks(stretch);
  for (std::size_t from = 0; sample.size() < goal;) {
    const std::size_t mark = marks.next(from);
    if (mark >= stretch.size()) break;
    const auto [start, end] = line_around(stretch, mark, from);
    if (!append_line(stretch, start, end, goal - sample.size(), sample)) break;
    from = end;
  }
}

// Which bytes past ASCII `text` holds.
std::array<bool, 256> bytes_held(std::string_view text) {
  std::array<bool, 256> held{};
  for (std::size_t at = skip_ascii(text, 0); at < text.size(); at = skip_ascii(text, at + 1))
    held[static_cast<std::uint8_t>(text[at])] = true;
  return held;
}

// Where each byte past ASCII that `known` lacks first occurs in `bytes`, in order; ASCII
// skipped eight bytes at a time.
std::vector<std::size_t> first_places_of_others(std::string_view bytes, std::array<bool, 256> known) {
  std::vector<std::size_t> places;
  const auto look = [&](std::size_t at) {
    bool& seen = known[static_cast<std::uint8_t>(bytes[at])];
    if (seen) return;
    seen = true;
    places.push_back(at);
  };
  std::size_t at = 0;
  for (std::uint64_t word = 0; at + sizeof word <= bytes.size(); at += sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & kHighBits) == 0) continue;
    // Nearly always every byte is known: one test for the eight.
    bool all_known = true;
    for (std::size_t index = 0; index < sizeof word; ++index)
      all_known &= known[static_cast<std::uint8_t>(bytes[at + index])];
    if (all_known) continue;
    for (std::size_t index = 0; index < sizeof word; ++index) look(at + index);
  }
  for (; at < bytes.size(); ++at) look(at);
  return places;
}

// A character the stretches never show still tells an encoding ("Ó" in one line of a long
// Spanish file, which CP437 reads as "α"): the line where each byte past ASCII that the
// sample lacks first occurs is added, the earliest first.
void take_rare_lines(std::string_view bytes, std::string& sample) {
  std::array<bool, 256> known = bytes_held(sample);
  std::fill(known.begin(), known.begin() + 0x80, true);
  const std::size_t goal = sample.size() + kRareLinesBytes;
  std::size_t taken_to = 0;  // the end of the last line added
  for (const std::size_t place : first_places_of_others(bytes, known)) {
    if (place < taken_to) continue;
    const auto [start, end] = line_around(bytes, place, taken_to);
    if (!append_line(bytes, start, end, goal - sample.size(), sample)) break;
    taken_to = end;
  }
}

}  // namespace

std::size_t skip_ascii(std::string_view bytes, std::size_t at) {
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
  take_rare_lines(bytes, sample);
  return sample;
}

}  // namespace ardel::files
