/*
 * Joins the rows of the command groups into one table, built on the first call and handed out as a
 * read-only view.
 */
#include <iterator>

#include "lib/command_groups.hpp"
#include "lib/lib.hpp"

namespace ardel {

namespace {

void append(std::vector<Command>& rows, std::vector<Command> group) {
  rows.insert(rows.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
}

}  // namespace

std::span<const Command> command_table() {
  // A static local is initialised once, even with concurrent first calls, so the returned span
  // stays valid until program exit.
  static const std::vector<Command> table = [] {
    std::vector<Command> rows;
    // One line per command group: append(rows, <group>_commands());
    append(rows, catalogue_commands());
    append(rows, course_file_commands());
    append(rows, account_commands());
    append(rows, course_commands());
    append(rows, assignment_commands());
    append(rows, work_commands());
    append(rows, code_folder_commands());
    append(rows, session_commands());
    return rows;
  }();
  return table;
}

}  // namespace ardel
