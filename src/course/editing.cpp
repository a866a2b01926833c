/*
 * Writes edits of units and assessments to the database. edit_unit and edit_assessment refuse a
 * blank title, take the lock and turn a thrown db::Error into an AiError. The save functions
 * behind them work on a connection the caller already holds and check that the rows named by the
 * edit exist before they write. They do not check the title, so a direct caller has to.
 */
#include "course/course.hpp"
#include "course/text.hpp"

namespace ardel::course {
namespace {

bool row_exists(db::Connection& connection, std::string_view sql, std::int64_t id) {
  db::Statement statement = connection.prepare(sql);
  statement.bind_all(id);
  return statement.step();
}

// The query must give the course id as its first column; nullopt means that no row has this id.
std::optional<std::int64_t> course_of(db::Connection& connection, std::string_view sql, std::int64_t id) {
  db::Statement statement = connection.prepare(sql);
  statement.bind_all(id);
  if (!statement.step()) return std::nullopt;
  return statement.get<std::int64_t>(0);
}

}  // namespace

// Replaces the unit's whole list of concepts. Names that stay are inserted as new rows too, so a
// concept id held from before the edit is not carried over.
Expected<Unit, AiError> save_unit_edit(db::Connection& connection, const UnitEdit& edit) {
  if (!row_exists(connection, "SELECT 1 FROM units WHERE id = ?1", edit.id))
    return unexpected(new_ai_error("not_found", kNoSuchUnit));

  // Keeps the delete and the inserts together: if an insert throws, the loss of the old concepts
  // is never committed.
  db::Transaction transaction(connection);
  connection.execute("UPDATE units SET title = ?1, starts = ?2, ends = ?3 WHERE id = ?4",
                     trim_white_space(edit.title), trimmed_or_none(edit.starts), trimmed_or_none(edit.ends),
                     edit.id);
  connection.execute("DELETE FROM concepts WHERE unit_id = ?1", edit.id);
  db::Statement insert = connection.prepare("INSERT INTO concepts (unit_id, position, name) VALUES (?1, ?2, ?3)");
  // Counts only the names that are kept: "a", " ", "b" are stored as a at 0 and b at 1, without a
  // gap.
  std::int64_t position = 0;
  for (const std::string& name : edit.concepts) {
    const std::string_view trimmed = trim_white_space(name);
    if (trimmed.empty()) continue;
    insert.run(edit.id, position++, trimmed);
  }
  transaction.commit();
  return Unit{};
}

Expected<std::int64_t, AiError> save_assessment_edit(db::Connection& connection, const AssessmentEdit& edit) {
  // Every refusal comes before the first write, so a refused edit changes nothing.
  std::int64_t course_id = edit.course_id;
  // For an existing assessment the course comes from its row, and edit.course_id is ignored.
  if (edit.id) {
    const auto owner = course_of(connection, "SELECT course_id FROM assessments WHERE id = ?1", *edit.id);
    if (!owner) return unexpected(new_ai_error("not_found", kNoSuchAssessment));
    course_id = *owner;
  } else if (!row_exists(connection, "SELECT 1 FROM courses WHERE id = ?1", course_id)) {
    return unexpected(new_ai_error("not_found", kNoSuchCourse));
  }
  if (edit.assignment_id) {
    const auto owner =
        course_of(connection, "SELECT course_id FROM assignments WHERE id = ?1", *edit.assignment_id);
    // An empty owner differs from every course id, so an unknown assignment and one of another
    // course are refused alike.
    if (owner != course_id) return unexpected(new_ai_error("not_found", kNoSuchAssignment));
  }

  const std::string_view title = trim_white_space(edit.title);
  const auto due = trimmed_or_none(edit.due);
  const auto weight = trimmed_or_none(edit.weight);
  std::int64_t id = 0;
  if (edit.id) {
    id = *edit.id;
    connection.execute("UPDATE assessments SET title = ?1, kind = ?2, due = ?3, weight = ?4 WHERE id = ?5", title,
                       edit.kind, due, weight, id);
  } else {
    // A new assessment goes last in its course. Without rows MAX is null, so the position is -1 +
    // 1 = 0; after positions 0 to 2 it is 3.
    connection.execute(
        "INSERT INTO assessments (course_id, position, title, kind, due, weight) VALUES (?1,"
        " (SELECT COALESCE(MAX(position), -1) + 1 FROM assessments WHERE course_id = ?1),"
        " ?2, ?3, ?4, ?5)",
        course_id, title, edit.kind, due, weight);
    // Has to be read before another insert on this connection changes it.
    id = connection.last_insert_rowid();
  }
  // An edit without an assignment leaves existing links as they are.
  if (edit.assignment_id) {
    // Old links go first, so one assignment is linked afterwards: if 4 was linked and the edit
    // names 7, 4 gets NULL and 7 gets this id.
    connection.execute("UPDATE assignments SET assessment_id = NULL WHERE assessment_id = ?1", id);
    connection.execute("UPDATE assignments SET assessment_id = ?1 WHERE id = ?2", id, *edit.assignment_id);
  }
  return id;
}

Expected<Unit, AiError> delete_assessment(db::Connection& connection, std::int64_t id) {
  // A count of 0 means that no row had this id, which saves a lookup before the delete.
  if (connection.execute("DELETE FROM assessments WHERE id = ?1", id) == 0)
    return unexpected(new_ai_error("not_found", kNoSuchAssessment));
  return Unit{};
}

Expected<Unit, AiError> edit_unit(db::Database& database, const UnitEdit& edit) {
  if (trim_white_space(edit.title).empty()) return unexpected(new_ai_error("bad_request", kUnitNeedsName));
  try {
    auto connection = database.lock();
    return save_unit_edit(*connection, edit);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

Expected<std::int64_t, AiError> edit_assessment(db::Database& database, const AssessmentEdit& edit) {
  if (trim_white_space(edit.title).empty()) return unexpected(new_ai_error("bad_request", kAssessmentNeedsName));
  try {
    auto connection = database.lock();
    return save_assessment_edit(*connection, edit);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel::course
