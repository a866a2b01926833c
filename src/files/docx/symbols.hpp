#pragma once
// The character a w:sym element stands for.

#include <string>
#include <string_view>

namespace ardel::files {

// The UTF-8 character of a symbol given by its font and hexadecimal character code (as
// w:font and w:char hold them): a Unicode character as itself, one of the Symbol font's
// characters as its Unicode equivalent; empty for a private-use character of any other
// font (Wingdings pictures) and for codes that are no character.
std::string symbol_character(std::string_view font, std::string_view code);

}  // namespace ardel::files
