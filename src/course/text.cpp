/*
 * Trims and lower-cases UTF-8 text by Unicode rules. Trimming decodes the bytes itself and answers
 * a view into the caller's text, so that text must outlive the view; lower-casing goes through ICU
 * and answers a new string.
 */
#include "course/text.hpp"

#include <algorithm>
#include <cstdint>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace ardel::course {
namespace {

// The test for c >= 0 keeps the -1 of an invalid byte away from ICU.
bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// One character of UTF-8 text from `pos`; an invalid byte counts as one character that is
// not white space.
UChar32 next_char(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  // A follow byte (0x80 to 0xBF) cannot lead a character and gets length 0.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return -1;
  }
  // Masks off the length bits: E3 80 80 keeps 3 of its lead, then becomes 0xC0 and 0x3000, the
  // ideographic space.
  UChar32 c = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto follow = static_cast<unsigned char>(text[pos + i]);
    if ((follow & 0xC0) != 0x80) {
      // Skips only the lead, since the byte that broke the sequence may start a character.
      ++pos;
      return -1;
    }
    c = (c << 6) | (follow & 0x3F);
  }
  pos += length;
  return c;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (is_white_space(next_char(text, pos))) continue;
    begin = std::min(begin, start);
    end = pos;
  }
  // Empty or blank text never moved begin and end from their starting values.
  if (begin >= end) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string lower_case(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace ardel::course
