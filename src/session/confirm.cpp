// Milestone claims in a session: recorded, answered by the director, then confirmed.

#include "session/milestone_link.hpp"
#include "session/session.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kMarkedDone = "Marked done \u2014 on to the next one.";

}  // namespace

// Without a session, a milestone or a pending claim it returns with `move` untouched. The director
// step relies on this: it takes a "doneTitle" in the move as the sign that the milestone was
// completed.
void complete_milestone(db::Connection& connection, std::int64_t session_id, std::int64_t course_id, Json& move) {
  const std::optional<SessionView> view = load_session_head(connection, session_id);
  if (!view || !view->milestone || !view->claim_pending) return;
  const Milestone& done = *view->milestone;
  mark_milestone_done(connection, done.id);
  // This event also starts the window of recent events that recent_session_context reads for the
  // model.
  record_session_event(connection, session_id, course_id, std::nullopt,
                       {{"milestone", done.title}, {"type", "milestone_done"}});
  connection.execute("UPDATE work_notes SET status = 'resolved' WHERE assignment_id = ?1 AND status = 'open'",
                     *view->assignment_id);
  // Looked up after the mark above, so that the answer takes it into account.
  const std::optional<Milestone> next = current_milestone(connection, *view->assignment_id);
  move["doneTitle"] = done.title;
  move["nextTitle"] = next ? Json(next->title) : Json(nullptr);
}

std::optional<Json> milestone_done_action(db::Connection& connection, const SessionView& view) {
  if (!view.milestone) return std::nullopt;
  // Both questions are asked before the new claim is recorded, so that they concern the earlier
  // claim and not this one.
  const bool pending = done_claim_state(connection, view.id);
  const bool answered = pending && items_since_done_claim(connection, view.id) > 0;
  record_session_event(connection, view.id, view.course_id, std::nullopt,
                       {{"milestone", view.milestone->title}, {"type", "done_claim"}});
  // A first claim is only recorded and left to the director. A repeated claim completes the
  // milestone here, provided the board gained an item since the earlier one.
  if (!pending || !answered) return std::nullopt;

  Json move{{"action", "milestone_done"}, {"milestoneId", view.milestone->id}, {"say", kMarkedDone}};
  // Runs before the insert so that the stored board item carries the titles it adds to the move.
  complete_milestone(connection, view.id, view.course_id, move);
  insert_board_item(connection, view.id, view.course_id, board_item_count(connection, view.id),
                    std::string(kMarkedDone), Json::array(), move);
  return move;
}

}  // namespace ardel::session
