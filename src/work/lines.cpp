/*
 * Helpers for splitting, measuring, clipping and encoding UTF-8 text. Characters are counted by
 * skipping continuation bytes, so limits are in code points and not bytes. The views returned
 * point into the caller's text, which must outlive them.
 */
#include "work/work.hpp"

namespace ardel::work {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b". A carriage return is
// dropped only right before a newline.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (is_continuation(text[at])) continue;
    // The cut falls where the next character starts, so a multi-byte character is never split.
    if (chars == max_chars) return text.substr(0, at);
    ++chars;
  }
  return text;
}

std::size_t char_count(std::string_view text) {
  std::size_t chars = 0;
  for (const char byte : text) chars += !is_continuation(byte);
  return chars;
}

TextLines work_file_lines(std::string_view text) {
  TextLines lines;
  for (const std::string_view line : text_lines(text)) lines.lines.emplace_back(line);
  // Text of exactly kMaxWorkFileChars characters is marked truncated too.
  lines.truncated = char_count(text) >= kMaxWorkFileChars;
  return lines;
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    // Slash and colon stay, so path separators survive. Other bytes are encoded singly: a space
    // becomes %20 and "é" becomes %C3%A9.
    const bool kept = (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z') ||
                      (value >= '0' && value <= '9') || value == '-' || value == '.' || value == '/' ||
                      value == ':' || value == '_' || value == '~';
    if (kept) {
      encoded += byte;
    } else {
      encoded += '%';
      encoded += kHex[value >> 4];
      encoded += kHex[value & 0x0F];
    }
  }
  return encoded;
}

}  // namespace ardel::work
