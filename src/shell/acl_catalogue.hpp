#pragma once
// The shell's permission catalogue: every operation of the shell by area, and the named
// permissions a capability may grant.

#include <span>
#include <string_view>

namespace ardel::shell::acl {

struct Area {
  std::string_view permission_prefix;  // "core:window", "dialog"
  std::string_view operation_prefix;   // "shell.window."
  bool in_core_default;                // granted by "core:default"
  // Granted by "<prefix>:default" (and by "core:default" for core areas).
  std::span<const std::string_view> default_set;
  // Granted only one by one. Every operation of the area is granted alone by
  // "<prefix>:allow-<operation with - for _>".
  std::span<const std::string_view> granted_alone;
};

std::span<const Area> catalogue();

}  // namespace ardel::shell::acl
