#pragma once
// ASCII case of names the system compares without regard to case (URL schemes, header
// values, file extensions); every byte that is not an ASCII letter stays as it is, and
// the locale plays no part.

#include <string>
#include <string_view>

namespace ardel::records {

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

}  // namespace ardel::records
