#pragma once
// Lone UTF-16 surrogate escapes in JSON text, which the parser refuses: read_json_text reads a
// text again with them replaced, so that it reads with U+FFFD there instead of not at all.

#include <string>
#include <string_view>

namespace ardel {

// The JSON text with every `\uXXXX` escape of a surrogate that is not one half of a pair
// replaced by `\ufffd`. Everything else, escaped pairs included, is kept byte for byte.
std::string with_lone_surrogates_replaced(std::string_view text);

}  // namespace ardel
