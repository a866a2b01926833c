/*
 * Walks UTF-8 text sequence by sequence and classifies its characters, answering ASCII with plain
 * comparisons and leaving the rest to ICU. The counting and validating loops hand their byte
 * offset to decode_utf8, which moves it forward by at least one byte, so they end even on
 * ill-formed input.
 */
#include "files/unicode_text.hpp"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ardel::files {

// Requires at < text.size(), because the first byte is read before any length check.
std::int32_t decode_utf8(std::string_view text, std::size_t& at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
  if (bytes[0] < 0x80) {
    ++at;
    return bytes[0];
  }
  // U8_NEXT works on 32-bit offsets; a window of four bytes always holds one sequence.
  const std::size_t left = text.size() - at;
  const auto window = static_cast<std::int32_t>(left < 4 ? left : 4);
  std::int32_t offset = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, offset, window, c);
  at += static_cast<std::size_t>(offset);
  return c;
}

bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto code = static_cast<UChar32>(c);
  // Alphabetic doesn't cover number characters, so a character such as ½ (category No) is accepted
  // only by the category test below.
  if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC) != 0) return true;
  const auto category = u_charType(code);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

std::size_t count_alphanumeric(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::int32_t c = decode_utf8(text, at);
    if (c >= 0 && is_alphanumeric(static_cast<char32_t>(c))) ++count;
  }
  return count;
}

std::size_t whole_utf8_prefix(std::string_view text) {
  // Step back over at most three continuation bytes to the last lead byte.
  std::size_t lead = text.size();
  // For "a" followed by the bytes E2 82, the walk stops at E2 with lead = 1; three bytes are
  // needed but two are there, so the result is 1.
  for (int back = 0; back < 4 && lead > 0; ++back) {
    const auto byte = static_cast<std::uint8_t>(text[lead - 1]);
    --lead;
    if ((byte & 0xC0) != 0x80) {
      const std::size_t needed = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return text.size() - lead >= needed ? text.size() : lead;
    }
  }
  // Reached for empty text, or when the bytes stepped over are all continuation bytes, so there is
  // no lead byte to cut at.
  return text.size();
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<std::uint8_t>(text[at]) < 0x80) {
      ++at;
    } else if (decode_utf8(text, at) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace ardel::files
