#pragma once
// Lone UTF-16 surrogate escapes in reply lines.

#include <string>
#include <string_view>

namespace ardel::ai {

// The JSON text with every `\uXXXX` escape of a surrogate that is not one half of a pair
// replaced by `\ufffd`, so that the line reads with U+FFFD there instead of not at all.
// Everything else, escaped pairs included, is kept byte for byte.
std::string with_lone_surrogates_replaced(std::string_view text);

}  // namespace ardel::ai
