#pragma once
// What the build compiles into the program: the front end's files, their script hashes,
// the configuration, the capability and the window icon. Defined by the generated sources.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.hpp"

namespace ardel::shell::embedded {

std::span<const AssetEntry> assets();  // sorted by key
std::vector<std::string> script_hashes();
std::string_view config_json();
std::string_view capability_json();  // config/capabilities/main.json
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace ardel::shell::embedded
