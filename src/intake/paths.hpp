#pragma once
// Path helpers shared by the intake files.

#include <filesystem>
#include <string>
#include <system_error>

namespace ardel::intake {

//! A path as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);
//! The operating system's text for an error, such as "No such file or directory".
std::string error_text(const std::error_code& error);
std::string errno_text(int error_number);
//! True when something (a dangling link included) exists at the path.
bool anything_at(const std::filesystem::path& path);

}  // namespace ardel::intake
