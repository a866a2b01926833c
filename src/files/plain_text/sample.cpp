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

// Lines of `stretch` that tell an encoding, appended to `sample` until it holds `budget` more
// bytes; a line longer than what is left is cut.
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
    sample.append(stretch.substr(start, std::min(end - start, goal - sample.size())));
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
  // Each stretch begins at a line start, so no character is cut at its head.
  const std::size_t length = bytes.size() / kStretches;
  for (std::size_t index = 0; index < kStretches; ++index) {
    std::size_t start = index * length;
    const std::size_t end = index + 1 == kStretches ? bytes.size() : start + length;
    if (index > 0) {
      const std::size_t feed = bytes.find('\n', start);
      start = feed == std::string_view::npos || feed >= end ? end : feed + 1;
    }
    // What an earlier stretch left unused goes to the later ones.
    const std::size_t budget = (kEvidenceSampleBytes - sample.size()) / (kStretches - index);
    take_lines(bytes.substr(start, end - start), budget, sample);
  }
  return sample;
}

}  // namespace ardel::files
