#pragma once
// Single-byte code pages that ICU has no converter for (ISO-8859-16), read as a table of the
// character each byte stands for, as the C library's iconv gives it.

#include <array>

namespace ardel::files {

// The character each byte stands for; U+FFFD where the page has none.
using ByteTable = std::array<char32_t, 256>;

// None when the encoding is no such page, or the C library cannot read it.
const ByteTable* single_byte_page(const char* encoding);

}  // namespace ardel::files
