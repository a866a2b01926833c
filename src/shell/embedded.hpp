#pragma once
// What the build compiles into the program: the front end's files, their script hashes,
// the configuration and the window icon. Defined by the generated asset table source.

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
std::span<const std::uint8_t> window_icon_rgba();

}  // namespace ardel::shell::embedded
