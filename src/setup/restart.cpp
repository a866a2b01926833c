/*
 * Puts an assignment, or one of its milestones, back to the start inside one transaction. The ids
 * are checked before the first write, then a narrow or a wide restart clears statuses, reviews and
 * board links, and both paths share the closing steps on work files and sessions.
 */
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

template <class... Args>
bool row_exists(db::Connection& connection, std::string_view sql, const Args&... args) {
  db::Statement found = connection.prepare(sql);
  found.bind_all(args...);
  return found.step();
}

void restart_one_milestone(db::Connection& connection, std::int64_t assignment_id, std::int64_t milestone_id) {
  // Matches by milestone id alone, so it relies on the caller having checked that the milestone
  // belongs to the assignment.
  connection.execute("UPDATE milestones SET status = 'todo', done_at = NULL WHERE id = ?1", milestone_id);
  connection.execute("DELETE FROM work_reviews WHERE assignment_id = ?1 AND milestone_id = ?2", assignment_id,
                     milestone_id);
  // The expression of the board's milestone index (a move that does not parse names none).
  connection.execute(
      "UPDATE board_items SET move = json_remove(move, '$.milestoneId')"
      " WHERE (CASE WHEN json_valid(move) THEN json_extract(move, '$.milestoneId') END) = ?1",
      milestone_id);
}

void restart_whole_assignment(db::Connection& connection, std::int64_t assignment_id) {
  connection.execute("UPDATE milestones SET status = 'todo', done_at = NULL WHERE assignment_id = ?1",
                     assignment_id);
  connection.execute("DELETE FROM work_reviews WHERE assignment_id = ?1", assignment_id);
  // Only the whole restart resolves notes; restarting one milestone leaves them as they are.
  connection.execute("UPDATE work_notes SET status = 'resolved' WHERE assignment_id = ?1", assignment_id);
  // Board items are found through the assignment's sessions, so the link goes whichever milestone
  // it names. The rest of the move stays, and a move without that key keeps its content.
  connection.execute(
      "UPDATE board_items SET move = json_remove(move, '$.milestoneId')"
      " WHERE session_id IN (SELECT id FROM sessions WHERE assignment_id = ?1)",
      assignment_id);
}

}  // namespace

Expected<Unit, AiError> reset_assignment_progress(db::Connection& connection, std::int64_t assignment_id,
                                                  std::optional<std::int64_t> milestone_id) {
  db::Transaction transaction(connection);
  if (!row_exists(connection, "SELECT id FROM assignments WHERE id = ?1", assignment_id))
    return unexpected(new_ai_error("not_found", kNoSuchAssignment));
  if (milestone_id) {
    // Matching on both ids makes another assignment's milestone answer "not found" instead of
    // being reset under the wrong assignment.
    if (!row_exists(connection, "SELECT id FROM milestones WHERE id = ?1 AND assignment_id = ?2", *milestone_id,
                    assignment_id))
      return unexpected(new_ai_error("not_found", kNoSuchMilestone));
    restart_one_milestone(connection, assignment_id, *milestone_id);
  } else {
    restart_whole_assignment(connection, assignment_id);
  }
  // Runs for a single milestone too: the review mark is kept per work file of the assignment, not
  // per milestone.
  connection.execute("UPDATE work_files SET reviewed_fp = NULL WHERE assignment_id = ?1", assignment_id);
  // The null test keeps the end time of sessions that were already closed, and sessions of other
  // tracks stay open.
  connection.execute(
      "UPDATE sessions SET ended_at = ?2 WHERE assignment_id = ?1 AND track = 'assignment' AND ended_at IS NULL",
      assignment_id, unix_now());
  transaction.commit();
  return Unit{};
}

}  // namespace ardel::setup
