#pragma once
// The native open dialog: its options as the page sends them, and its answer.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/expected.hpp"
#include "shell/window_controls.hpp"

namespace ardel::shell {

// Which option is wrong, and why.
struct OptionError {
  std::string key;
  std::string reason;
};

// Reads {title, directory, multiple, filters: [{name, extensions}], defaultPath}; every key
// may be absent or null.
Expected<OpenDialogOptions, OptionError> parse_open_dialog_options(const nlohmann::json& options);

// null for a cancelled dialog; the list of paths when several may be chosen; else the one
// path.
nlohmann::json dialog_answer(const std::optional<std::vector<std::string>>& chosen, bool multiple);

// A glob that matches the extension in any letter case: "*.[pP][dD][fF]".
std::string extension_pattern(std::string_view extension);

}  // namespace ardel::shell
