#pragma once
// Bytes in a named encoding to UTF-8 with ICU (or, for a single-byte page ICU lacks, by the
// C library's table of it), each byte or sequence it cannot map as U+FFFD, up to the text
// kept.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/files.hpp"

namespace ardel::files {

struct Converted {
  std::string text;
  // U+FFFD put in for bytes the encoding has no character for (its undefined bytes, which
  // ICU would keep as C1 control characters, included) and for NULs.
  std::size_t replacements = 0;
  std::size_t nuls = 0;  // of the replacements, those for NULs
  // In UTF-8: single stray bytes read as the Windows-1252 punctuation they are.
  std::size_t punctuation = 0;
};

// None when neither ICU nor the C library has a converter of that name. Conversion stops
// once more than `keep_chars` characters that the text's normalisation surely keeps (none
// but white space and control characters is dropped) are written: what follows cannot be
// part of the kept text.
std::optional<Converted> convert_to_utf8(std::string_view bytes, const char* encoding,
                                         std::size_t keep_chars = kWholeText);

}  // namespace ardel::files
