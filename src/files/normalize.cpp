// One shape for every document text: lines ended by line feeds alone, no stray control
// characters, no trailing white space on a line, no runs of blank lines, trimmed, and at
// most kMaxDocumentTextChars characters.

#include <algorithm>
#include <cstdint>
#include <string>

#include "files/files.hpp"
#include "files/unicode_text.hpp"

namespace ardel {
namespace {

bool is_continuation_byte(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += is_continuation_byte(byte) ? 0 : 1;
  return count;
}

// Byte length of the first `chars` characters of the text.
std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size(); ++at) {
    if (!is_continuation_byte(text[at]) && seen++ == chars) break;
  }
  return at;
}

// Where the visible part of one line begins and ends.
struct LineExtent {
  std::size_t first = 0;  // first byte that is not white space
  std::size_t end = 0;    // one past the last character that is not white space
  bool blank() const { return end == 0; }
};

LineExtent measure_line(std::string_view line) {
  LineExtent extent;
  bool seen_text = false;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t start = at;
    const auto byte = static_cast<std::uint8_t>(line[at]);
    const std::int32_t c = byte < 0x80 ? line[at++] : files::decode_utf8(line, at);
    if (c >= 0 && files::is_white_space(static_cast<char32_t>(c))) continue;
    if (!seen_text) extent.first = start;
    seen_text = true;
    extent.end = at;
  }
  return extent;
}

// Control characters that carry nothing readable (maths fonts without a Unicode map give
// them); tab, line feed, form feed (a page) and carriage return (a line end) are kept.
bool is_dropped_control(char byte) {
  const auto c = static_cast<std::uint8_t>(byte);
  return c >= 0x01 && c < 0x20 && c != '\t' && c != '\n' && c != '\f' && c != '\r';
}

bool needs_cleaning(std::string_view raw) {
  return std::any_of(raw.begin(), raw.end(), [](char byte) { return byte == '\r' || is_dropped_control(byte); });
}

// The text with every line end a line feed (a carriage return line feed, or a lone
// carriage return, becomes one) and without the dropped control characters. Bytes of
// multi-byte UTF-8 sequences are all 0x80 or above, so they pass untouched.
std::string clean_line_ends_and_controls(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size(); ++at) {
    const char byte = raw[at];
    if (byte == '\r') {
      if (at + 1 < raw.size() && raw[at + 1] == '\n') continue;
      out.push_back('\n');
    } else if (!is_dropped_control(byte)) {
      out.push_back(byte);
    }
  }
  return out;
}

}  // namespace

DocumentText normalize_document_text(std::string_view raw) {
  std::string cleaned;
  if (needs_cleaning(raw)) {
    cleaned = clean_line_ends_and_controls(raw);
    raw = cleaned;
  }
  DocumentText result;
  std::string& out = result.text;
  std::size_t chars = 0;
  bool previous_blank = false;
  // Lines before the first visible one are all white space and go with the leading trim.
  bool started = false;
  for (std::size_t at = 0; at < raw.size();) {
    const std::size_t feed = raw.find('\n', at);
    const std::size_t stop = feed == std::string_view::npos ? raw.size() : feed;
    const std::string_view line = raw.substr(at, stop - at);
    at = stop + 1;

    const LineExtent extent = measure_line(line);
    const bool blank = extent.blank();
    if (blank && previous_blank) continue;
    previous_blank = blank;
    if (blank) {
      if (started) {
        out.push_back('\n');
        ++chars;
      }
      continue;
    }
    const std::size_t from = started ? 0 : extent.first;
    started = true;
    const std::size_t before = out.size();
    out.append(line.substr(from, extent.end - from));
    chars += count_chars(std::string_view(out).substr(before));
    // The line ends in a visible character; once that lies past the limit, the trimmed
    // text is longer than the limit whatever follows.
    if (chars > kMaxDocumentTextChars) {
      out.resize(prefix_bytes(out, kMaxDocumentTextChars));
      result.truncated = true;
      return result;
    }
    out.push_back('\n');
    ++chars;
  }
  // Only line feeds can trail: every kept visible line ends in a visible character.
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return result;
}

}  // namespace ardel
