#pragma once
// Character classes and counting over UTF-8 text, with ICU's Unicode properties.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ardel::files {

// The code point of the UTF-8 sequence at byte `at`, which is moved past it; a negative
// value for an ill-formed sequence (then `at` moves past its maximal invalid part).
std::int32_t decode_utf8(std::string_view text, std::size_t& at);

// The Unicode White_Space property.
bool is_white_space(char32_t c);
// ASCII letters and digits, the Alphabetic property and the number categories Nd, Nl, No.
bool is_alphanumeric(char32_t c);

// Letters and digits (as is_alphanumeric) in the UTF-8 text; an ill-formed sequence counts
// as no character.
std::size_t count_alphanumeric(std::string_view text);

// Byte length of the longest prefix of `text` that is whole UTF-8 sequences: a sequence cut
// off at the end is left out.
std::size_t whole_utf8_prefix(std::string_view text);

// Whether the text is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace ardel::files
