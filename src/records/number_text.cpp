/*
 * Turns a double into text by taking its shortest round-trip digits from std::to_chars and laying
 * them out anew. shortest_decimal splits the number into sign, digits and decimal point;
 * append_json_real then picks positional or exponent form, while append_plain_real keeps to the
 * positional one. Both handle infinities and NaN first, because the split relies on finding an 'e'
 * in the text.
 */
#include "records/number_text.hpp"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace ardel::records {
namespace {

// A finite real as its shortest decimal digits and the position of the decimal point:
// value = 0.digits × 10^point, with the sign apart.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
};

// The longest scientific form, such as "-1.7976931348623157e+308", has 24 characters.
constexpr int kMaxRealText = 32;
// Beyond these decimal-point positions the JSON form switches to an exponent.
constexpr int kMaxPositionalPoint = 16;
// This bound is excluded and the upper one included: 1e-5 (point -4) becomes 0.00001 but 1e-6
// (point -5) keeps its exponent; 1e15 (point 16) is positional and 1e16 (point 17) is not.
constexpr int kMinPositionalPoint = -5;

Decimal shortest_decimal(double value) {
  char buffer[kMaxRealText];
  const auto result = std::to_chars(buffer, buffer + kMaxRealText, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  Decimal decimal;
  if (!text.empty() && text.front() == '-') {
    decimal.negative = true;
    text.remove_prefix(1);
  }
  const auto e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') decimal.digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exponent_text = text.substr(e + 1);
  // from_chars does not accept a leading plus, which to_chars writes for exponents of zero and
  // above.
  if (!exponent_text.empty() && exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // The text has one digit before its point and Decimal has none, hence the one: 1.5e-7 gives
  // digits "15" and point -6.
  decimal.point = exponent + 1;
  return decimal;
}

// With digits "15", point -1 gives 0.015, point 4 gives 1500.0 and point 1 gives 1.5. Zero has
// digits "0" and point 1, so it comes out as 0.0.
void append_positional(std::string& out, const Decimal& d) {
  const int length = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.point), '0');
    out += d.digits;
  } else if (d.point >= length) {
    out += d.digits;
    out.append(static_cast<std::size_t>(d.point - length), '0');
    out += ".0";
  } else {
    out.append(d.digits, 0, static_cast<std::size_t>(d.point));
    out += '.';
    out.append(d.digits, static_cast<std::size_t>(d.point));
  }
}

}  // namespace

void append_json_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  const Decimal d = shortest_decimal(value);
  if (d.negative) out += '-';
  if (d.point > kMinPositionalPoint && d.point <= kMaxPositionalPoint) {
    append_positional(out, d);
    return;
  }
  out += d.digits.front();
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'e';
  out += std::to_string(d.point - 1);
}

void append_plain_real(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  const Decimal d = shortest_decimal(value);
  if (d.negative) out += '-';
  append_positional(out, d);
}

}  // namespace ardel::records
