/*
 * Looks up which course an assignment belongs to, answering an unknown id with a not-found error
 * and turning a thrown database error into an AI error.
 */
#include "setup/setup.hpp"

namespace ardel::setup {

Expected<std::int64_t, AiError> course_of_assignment(db::Connection& connection, std::int64_t assignment_id) {
  try {
    db::Statement row = connection.prepare("SELECT course_id FROM assignments WHERE id = ?1");
    row.bind_all(assignment_id);
    if (!row.step()) return unexpected(new_ai_error("not_found", kNoSuchAssignment));
    return row.get<std::int64_t>(0);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel::setup
