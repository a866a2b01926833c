#pragma once
// Bytes in a named encoding to UTF-8 with ICU, each byte or sequence it cannot map as U+FFFD.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ardel::files {

struct Converted {
  std::string text;
  // U+FFFD put in for bytes the encoding has no character for (its undefined bytes, which
  // ICU would keep as C1 control characters, included).
  std::size_t replacements = 0;
};

// None when ICU has no converter of that name.
std::optional<Converted> convert_to_utf8(std::string_view bytes, const char* encoding);

}  // namespace ardel::files
