/*
 * Keeps one list of doodle ids per course as JSON text in course_doodles. Reading answers nullopt
 * for a course without a row as well as for a row that does not decode, while a stored empty list
 * comes back as a list.
 */
#include "course/course.hpp"

namespace ardel::course {

std::optional<std::vector<std::string>> stored_doodle_ids(db::Connection& connection, std::int64_t course_id) {
  db::Statement row = connection.prepare("SELECT ids FROM course_doodles WHERE course_id = ?1");
  row.bind_all(course_id);
  if (!row.step()) return std::nullopt;
  auto ids = decode_stored_json<std::vector<std::string>>(row.get<std::string>(0));
  if (!ids) return std::nullopt;  // a damaged row counts as no choice: the next pick replaces it
  return std::move(ids).value();
}

void store_doodle_ids(db::Connection& connection, std::int64_t course_id, const std::vector<std::string>& ids) {
  Json list = Json::array();
  for (const std::string& id : ids) list.push_back(id);
  // The replacing relies on course_id being unique in the table; otherwise a second row would be
  // added.
  connection.execute("INSERT OR REPLACE INTO course_doodles (course_id, ids) VALUES (?1, ?2)", course_id,
                     to_json_text(list));
}

// Takes the lock itself and turns a thrown db::Error into an AiError, which stored_doodle_ids does
// not.
Expected<std::optional<std::vector<std::string>>, AiError> course_doodle_ids(db::Database& database,
                                                                             std::int64_t course_id) {
  try {
    auto connection = database.lock();
    return stored_doodle_ids(*connection, course_id);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel::course
