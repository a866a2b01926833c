#pragma once
// UTF-16 and UTF-32 without a byte-order mark, told by where their NULs are.

#include <string_view>

namespace ardel::files {

// "UTF-32LE", "UTF-32BE", "UTF-16LE" or "UTF-16BE" (ICU's names); none when the NULs say
// nothing (or there are none).
const char* wide_encoding_by_nuls(std::string_view bytes);

}  // namespace ardel::files
