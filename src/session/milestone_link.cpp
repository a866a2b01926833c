/*
 * Gives the sessions an assignment's next open milestone and lets them complete one, leaving the
 * reading, choosing and writing of milestones to the setup functions.
 */
#include "session/milestone_link.hpp"

#include "setup/setup.hpp"

namespace ardel::session {

std::optional<Milestone> current_milestone(db::Connection& connection, std::int64_t assignment_id) {
  return setup::first_todo_milestone(setup::list_milestones(connection, assignment_id));
}

void mark_milestone_done(db::Connection& connection, std::int64_t milestone_id) {
  MilestoneEdit done;
  done.id = milestone_id;
  done.status = "done";
  setup::update_milestone_fields(connection, done);
}

}  // namespace ardel::session
