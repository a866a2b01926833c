#pragma once
// Path helpers shared by the intake files.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ardel::intake {

//! A path as UTF-8 text, invalid sequences replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);
//! The operating system's text for an error, such as "No such file or directory".
std::string error_text(const std::error_code& error);
std::string errno_text(int error_number);
//! Whether the text can name a path at all: the system reads a path only up to a NUL, so
//! one holding NUL would reach another file than the one named.
bool names_a_path(std::string_view path);
//! True when something (a dangling link included) exists at the path.
bool anything_at(const std::filesystem::path& path);

}  // namespace ardel::intake
