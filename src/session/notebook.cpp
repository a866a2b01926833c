// The course notebook: one text per course, grown by lines and rewritten whole.
#include <algorithm>
#include <string>

#include "course/course.hpp"
#include "session/session.hpp"

namespace ardel::session {

// Lines are joined by a newline placed before the new line, never after it, so the stored text has
// no trailing newline. An existing but empty notebook takes the line alone, without a blank line
// on top.
void append_to_notebook(db::Connection& connection, std::int64_t course_id, std::string_view text) {
  connection.execute(
      "INSERT INTO notebooks (course_id, text) VALUES (?1, ?2) ON CONFLICT (course_id) DO UPDATE SET"
      " text = CASE WHEN text = '' THEN excluded.text ELSE text || char(10) || excluded.text END,"
      " updated_at = unixepoch()",
      course_id, "- " + std::string(course::trim_white_space(text)));
}

void replace_notebook(db::Connection& connection, std::int64_t course_id, std::string_view text) {
  connection.execute(
      "INSERT INTO notebooks (course_id, text) VALUES (?1, ?2) ON CONFLICT (course_id) DO UPDATE SET"
      " text = excluded.text, updated_at = unixepoch()",
      course_id, text);
}

bool is_blank(std::string_view text) { return course::trim_white_space(text).empty(); }

// The caller must pass `read_before` exactly as it was read, because appended lines are recognised
// by that prefix. The read and the replacement here belong under one hold of the lock, or a line
// added between them would be lost.
void rewrite_notebook(db::Connection& connection, std::int64_t course_id, std::string_view read_before,
                      std::string_view text) {
  if (is_blank(text)) return;
  // Lines the director appended while the model rewrote the text come after it.
  const std::string now = notebook_text(connection, course_id);
  std::string_view appended;
  // With "- a" read before and "- a\n- b" stored now, the rest is "\n- b" and "- b" is kept.
  if (now.size() > read_before.size() && std::string_view(now).starts_with(read_before)) {
    appended = std::string_view(now).substr(read_before.size());
    // The join below adds its own newline. After an empty `read_before` there is none to remove.
    if (appended.starts_with('\n')) appended.remove_prefix(1);
  }
  replace_notebook(connection, course_id,
                   appended.empty() ? std::string(text) : std::string(text) + "\n" + std::string(appended));
}

std::string notebook_text(db::Connection& connection, std::int64_t course_id) {
  db::Statement row = connection.prepare("SELECT text FROM notebooks WHERE course_id = ?1");
  row.bind_all(course_id);
  return row.step() ? row.get<std::string>(0) : std::string();
}

}  // namespace ardel::session
