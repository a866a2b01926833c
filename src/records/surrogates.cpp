#include "records/surrogates.hpp"

#include <optional>

namespace ardel {
namespace {

constexpr std::size_t kEscapeLength = 6;  // \uXXXX
constexpr std::string_view kReplacementEscape = "\\ufffd";

// The code unit of a \uXXXX escape at `at`; none when there is no such escape.
std::optional<unsigned> escaped_unit(std::string_view text, std::size_t at) {
  // The length test comes first, so the caller may probe at or past the end, as the look for a
  // second half does.
  if (at + kEscapeLength > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + kEscapeLength; ++i) {
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string with_lone_surrogates_replaced(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t backslash = text.find('\\', i);
    if (backslash == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, backslash - i));
    i = backslash;
    const auto unit = escaped_unit(text, i);
    if (!unit) {  // another escape (or a stray backslash): it and the character after it
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    if (is_high_surrogate(*unit)) {
      const auto next = escaped_unit(text, i + kEscapeLength);
      if (next && is_low_surrogate(*next)) {
        out.append(text.substr(i, 2 * kEscapeLength));
        i += 2 * kEscapeLength;
        continue;
      }
    }
    out.append(is_high_surrogate(*unit) || is_low_surrogate(*unit) ? kReplacementEscape
                                                                   : text.substr(i, kEscapeLength));
    i += kEscapeLength;
  }
  return out;
}

}  // namespace ardel
