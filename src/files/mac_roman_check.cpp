#include "files/mac_roman_check.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include <unicode/uchar.h>

#include "files/icu_conversion.hpp"
#include "files/unicode_text.hpp"

namespace ardel::files {
namespace {

constexpr std::array<std::string_view, 5> kLatinCodePages{"windows-1252", "WINDOWS-1252", "ISO-8859-15",
                                                          "WINDOWS-1250", "windows-1250"};

bool is_ascii_letter(std::int32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character past ASCII just after an ASCII letter that no word holds there: a capital
// after a small letter ("cafŽ" for MacRoman's "café" read as Windows-1252, "fÈte" the
// other way round), or a symbol, modifier, control or U+FFFD ("Stra§e").
bool is_out_of_place(std::int32_t previous, std::int32_t c) {
  if (c < 0x80 || !is_ascii_letter(previous)) return false;
  if (u_isupper(c) != 0) return previous >= 'a' && previous <= 'z';
  if (u_isalpha(c) != 0) return false;
  switch (u_charType(c)) {
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
    case U_MODIFIER_LETTER:
    case U_CONTROL_CHAR:
      return true;
    default:
      return c == 0xFFFD;
  }
}

std::size_t count_out_of_place(std::string_view text) {
  std::size_t count = 0;
  std::int32_t previous = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::int32_t c = decode_utf8(text, at);
    count += is_out_of_place(previous, c) ? 1 : 0;
    previous = c;
  }
  return count;
}

}  // namespace

bool is_latin_code_page(std::string_view encoding) {
  for (const std::string_view name : kLatinCodePages)
    if (name == encoding) return true;
  return false;
}

bool reads_better_as_mac_roman(std::string_view sample, const char* encoding) {
  const auto guessed = convert_to_utf8(sample, encoding);
  const auto mac_roman = convert_to_utf8(sample, "macintosh");
  if (!guessed || !mac_roman) return false;
  return count_out_of_place(mac_roman->text) < count_out_of_place(guessed->text);
}

}  // namespace ardel::files
