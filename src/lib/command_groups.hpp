#pragma once
// The command groups that command_table() joins. A group is one file,
// commands_<group>.cpp, defining `std::vector<Command> <group>_commands()` with its rows;
// it is declared here and appended in command_table.cpp.

#include <vector>

#include "db/db.hpp"
#include "lib/command.hpp"
#include "lib/lib.hpp"
#include "records/records.hpp"

namespace ardel {

std::vector<Command> catalogue_commands();
std::vector<Command> course_file_commands();
std::vector<Command> account_commands();
std::vector<Command> course_commands();
std::vector<Command> assignment_commands();
std::vector<Command> work_commands();
std::vector<Command> code_folder_commands();
std::vector<Command> session_commands();

//! Runs synchronous database work and answers a database failure as kind `server`.
template <class Work>
auto answering_sql_errors(AppState& state, Work&& work)
    -> Expected<std::remove_cvref_t<decltype(work(std::declval<db::Connection&>()))>, AiError> {
  try {
    return under_database_lock(state, std::forward<Work>(work));
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel
