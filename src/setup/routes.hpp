#pragma once
// The route and purpose of the setup bodies' director calls. Private to the setup module.

#include <string_view>

namespace ardel::setup {

inline constexpr std::string_view kDirectorRoute = "director";
inline constexpr std::string_view kSetupPurpose = "setup";

}  // namespace ardel::setup
