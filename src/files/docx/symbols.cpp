/*
 * Turns a symbol given as a font name and a hexadecimal code into UTF-8 text. The code is parsed
 * first, then either looked up in the Symbol font's table or taken as a Unicode code point, and
 * the result is encoded. Whatever stands for no character gives an empty string, so the walk over
 * a part can put the result without checking it. Nothing is kept between calls.
 */
#include "files/docx/symbols.hpp"

#include <array>
#include <charconv>

namespace ardel::files {
namespace {

// The Symbol font's characters 0x20 to 0xFF as Unicode; 0 where the font draws a piece of a
// larger sign (bracket and arrow extenders), which stands for no character.
constexpr std::array<char32_t, 224> kSymbolFont = {
    // 0x20
    U' ', U'!', U'\u2200', U'#', U'\u2203', U'%', U'&', U'\u220B', U'(', U')', U'\u2217', U'+', U',', U'\u2212',
    U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'\u2245', U'\u0391', U'\u0392', U'\u03A7', U'\u0394', U'\u0395', U'\u03A6', U'\u0393', U'\u0397', U'\u0399',
    U'\u03D1', U'\u039A', U'\u039B', U'\u039C', U'\u039D', U'\u039F',
    // 0x50
    U'\u03A0', U'\u0398', U'\u03A1', U'\u03A3', U'\u03A4', U'\u03A5', U'\u03C2', U'\u03A9', U'\u039E', U'\u03A8',
    U'\u0396', U'[', U'\u2234', U']', U'\u22A5', U'_',
    // 0x60
    0, U'\u03B1', U'\u03B2', U'\u03C7', U'\u03B4', U'\u03B5', U'\u03C6', U'\u03B3', U'\u03B7', U'\u03B9',
    U'\u03D5', U'\u03BA', U'\u03BB', U'\u03BC', U'\u03BD', U'\u03BF',
    // 0x70
    U'\u03C0', U'\u03B8', U'\u03C1', U'\u03C3', U'\u03C4', U'\u03C5', U'\u03D6', U'\u03C9', U'\u03BE', U'\u03C8',
    U'\u03B6', U'{', U'|', U'}', U'\u223C', 0,
    // 0x80 to 0x9F: not used by the font
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    U'\u20AC', U'\u03D2', U'\u2032', U'\u2264', U'\u2044', U'\u221E', U'\u0192', U'\u2663', U'\u2666', U'\u2665',
    U'\u2660', U'\u2194', U'\u2190', U'\u2191', U'\u2192', U'\u2193',
    // 0xB0
    U'\u00B0', U'\u00B1', U'\u2033', U'\u2265', U'\u00D7', U'\u221D', U'\u2202', U'\u2022', U'\u00F7', U'\u2260',
    U'\u2261', U'\u2248', U'\u2026', 0, 0, U'\u21B5',
    // 0xC0
    U'\u2135', U'\u2111', U'\u211C', U'\u2118', U'\u2297', U'\u2295', U'\u2205', U'\u2229', U'\u222A', U'\u2283',
    U'\u2287', U'\u2284', U'\u2282', U'\u2286', U'\u2208', U'\u2209',
    // 0xD0
    U'\u2220', U'\u2207', U'\u00AE', U'\u00A9', U'\u2122', U'\u220F', U'\u221A', U'\u22C5', U'\u00AC', U'\u2227',
    U'\u2228', U'\u21D4', U'\u21D0', U'\u21D1', U'\u21D2', U'\u21D3',
    // 0xE0
    U'\u25CA', U'\u2329', U'\u00AE', U'\u00A9', U'\u2122', U'\u2211', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xF0
    0, U'\u232A', U'\u222B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Picks the sequence length by the size of `c` and does not check it: the caller must already have
// ruled out surrogates and values above 0x10FFFF. U+03B1 takes the two-byte branch: 0xC0 | 0x0E,
// then 0x80 | 0x31, giving CE B1.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// Code points here have no meaning outside the font that draws them, so they cannot be carried
// over as text.
bool is_private_use(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

}  // namespace

std::string symbol_character(std::string_view font, std::string_view code) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value, 16);
  // The whole string must be hexadecimal digits: "61G" stops early, and an empty or overflowing
  // code sets `error`.
  if (error != std::errc() || end != code.data() + code.size()) return {};
  // The font's characters come either as plain bytes or moved up to 0xF000; the low byte is the
  // same in both, so "61" and "F061" each read entry 0x41, U+03B1. Other values fall through to be
  // read as Unicode.
  if (font == "Symbol" && (value < 0x100 || (value >= 0xF000 && value <= 0xF0FF))) {
    const unsigned byte = value & 0xFF;
    // The test against 0x20 must come first, since the subtraction would otherwise wrap round and
    // index outside the table.
    return byte < 0x20 || kSymbolFont[byte - 0x20] == 0 ? std::string() : utf8(kSymbolFont[byte - 0x20]);
  }
  const auto c = static_cast<char32_t>(value);
  // Controls, surrogates, noncharacters and values past Unicode's end are dropped, which also
  // keeps the precondition of `utf8`. With a font other than Symbol, "F061" ends here as private
  // use, while "2022" passes and becomes a bullet.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || is_private_use(c) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ||
      c == 0xFFFE || c == 0xFFFF)
    return {};
  return utf8(c);
}

}  // namespace ardel::files
