// The assignment-track part of the director's context: the plan, the claim state and the
// student's saved work.

#include "session/session.hpp"

namespace ardel::session {

// The setup store of the assignments (scope, milestones, work notes, reviews, work files)
// is not in this tree yet: until it is, no session has a plan to show.
Json work_context(db::Connection&, const SessionView&, const std::vector<WorkFileSummary>&) { return nullptr; }

}  // namespace ardel::session
