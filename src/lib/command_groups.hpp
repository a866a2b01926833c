#pragma once
// The command groups that command_table() joins. A group is one file,
// commands_<group>.cpp, defining `std::vector<Command> <group>_commands()` with its rows;
// it is declared here and appended in command_table.cpp.

#include <vector>

#include "lib/command.hpp"

namespace ardel {

std::vector<Command> catalogue_commands();
std::vector<Command> course_file_commands();
std::vector<Command> account_commands();
std::vector<Command> course_commands();
std::vector<Command> assignment_commands();
std::vector<Command> work_commands();
std::vector<Command> code_folder_commands();
std::vector<Command> session_commands();

}  // namespace ardel
