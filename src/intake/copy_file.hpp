#pragma once
// Copying one file into a folder without ever replacing what is there.

#include <filesystem>
#include <string>

#include "intake/intake.hpp"

namespace ardel::intake {

//! `name` when nothing exists at folder/name, else "stem (2).ext", "stem (3).ext", ...
std::string free_name_in(const std::filesystem::path& folder, const std::string& name);

//! Copies `source` to folder/name through a temporary file that is renamed into place
//! only when complete; fails with the OS error text and leaves nothing behind.
Result<Unit> copy_new_file(const std::filesystem::path& source, const std::filesystem::path& folder,
                           const std::string& name);

}  // namespace ardel::intake
