#pragma once
// UTF-8 helpers shared by the intake files.

#include <cstddef>
#include <string>
#include <string_view>

#include "records/ascii_case.hpp"

namespace ardel::intake {

//! True for a character with the Unicode White_Space property.
bool is_white_space(char32_t c);
//! The text without white space at either end.
std::string_view trim_white_space(std::string_view text);
//! The first `max_chars` characters of valid UTF-8 text, never splitting one.
std::string_view first_chars(std::string_view text, std::size_t max_chars);
//! Appends one character as UTF-8.
void append_utf8(std::string& out, char32_t c);
//! ASCII lower case; other bytes unchanged.
using records::ascii_lower;

//! Walks valid UTF-8 text character by character.
class CharCursor {
 public:
  explicit CharCursor(std::string_view text) : text_(text) {}
  bool done() const { return pos_ >= text_.size(); }
  std::size_t position() const { return pos_; }
  char32_t next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace ardel::intake
