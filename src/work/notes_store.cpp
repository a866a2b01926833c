/*
 * Reads and writes the per-assignment rows kept beside the work files: open notes, stored file
 * texts, the code folder and the free-form assignment notes. Each function runs its own SQL on the
 * caller's connection and opens no transaction, so a caller that needs several of them to agree
 * must hold them together itself.
 */
#include "work/work.hpp"

namespace ardel::work {

// The order by path and line is part of the contract: a review sends this list without ids and
// reads the reply's positions back against the same order.
std::vector<WorkNote> list_work_notes(db::Connection& connection, std::int64_t assignment_id) {
  db::Statement rows = connection.prepare(
      "SELECT id, rel_path, line, line_text, text, kind, status, created_at FROM work_notes"
      " WHERE assignment_id = ?1 AND status = 'open' ORDER BY status, rel_path, line");
  rows.bind_all(assignment_id);
  std::vector<WorkNote> notes;
  while (rows.step()) {
    notes.push_back(WorkNote{rows.get<std::int64_t>(0), rows.get<std::string>(1), rows.get<std::int64_t>(2),
                             rows.get<std::string>(3), rows.get<std::string>(4), rows.get<std::string>(5),
                             rows.get<std::string>(6), rows.get<std::int64_t>(7)});
  }
  return notes;
}

void resolve_note(db::Connection& connection, std::int64_t note_id) {
  connection.execute("UPDATE work_notes SET status = 'resolved' WHERE id = ?1", note_id);
}

// None means there is no stored row, while a stored file without content gives an empty string.
std::optional<std::string> load_work_file_text(db::Connection& connection, std::int64_t assignment_id,
                                               std::string_view rel_path) {
  db::Statement row = connection.prepare("SELECT text FROM work_files WHERE assignment_id = ?1 AND rel_path = ?2");
  row.bind_all(assignment_id, rel_path);
  if (!row.step()) return std::nullopt;
  return row.get<std::string>(0);
}

std::optional<std::string> code_folder_path(db::Connection& connection, std::int64_t assignment_id) {
  db::Statement row = connection.prepare("SELECT path FROM code_folders WHERE assignment_id = ?1");
  row.bind_all(assignment_id);
  if (!row.step()) return std::nullopt;
  return row.get<std::string>(0);
}

void set_code_folder(db::Connection& connection, std::int64_t assignment_id,
                     const std::optional<std::string>& path) {
  // Without a path the row is deleted, so code_folder_path gives none again rather than an empty
  // path.
  if (path) {
    connection.execute(
        "INSERT INTO code_folders (assignment_id, path) VALUES (?1, ?2) ON CONFLICT(assignment_id) DO UPDATE SET "
        "path = ?2",
        assignment_id, *path);
  } else {
    connection.execute("DELETE FROM code_folders WHERE assignment_id = ?1", assignment_id);
  }
}

std::string assignment_notes_text(db::Connection& connection, std::int64_t assignment_id) {
  db::Statement row = connection.prepare("SELECT text FROM assignment_notes WHERE assignment_id = ?1");
  row.bind_all(assignment_id);
  // A missing row and a saved empty text look the same to the caller.
  if (!row.step()) return {};
  return row.get<std::string>(0);
}

// Only the update branch sets updated_at; a first insert leaves that column to the table's
// default.
void save_assignment_notes(db::Connection& connection, std::int64_t assignment_id, std::string_view text) {
  connection.execute(
      "INSERT INTO assignment_notes (assignment_id, text) VALUES (?1, ?2)"
      " ON CONFLICT(assignment_id) DO UPDATE SET text = ?2, updated_at = unixepoch()",
      assignment_id, text);
}

}  // namespace ardel::work
