#pragma once
// Unicode text helpers of the course module.

#include <optional>
#include <string>
#include <string_view>

namespace ardel::course {

//! The text without Unicode White_Space at either end. Invalid UTF-8 is left as it is.
std::string_view trim_white_space(std::string_view text);
//! The trimmed text, or none when nothing is left (an optional text typed by the student).
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text);
//! Full Unicode lower-casing (language-neutral).
std::string lower_case(std::string_view text);

}  // namespace ardel::course
