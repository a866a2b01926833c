#pragma once
// Notes for the student shared by more than one reader.

#include <string_view>

namespace ardel::files {

inline constexpr std::string_view kTooLargeNote = "Too large to read (over 60 MB).";

}  // namespace ardel::files
