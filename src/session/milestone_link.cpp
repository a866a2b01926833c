#include "session/milestone_link.hpp"

namespace ardel::session {

// The milestone store of the assignments is not in this tree yet: until it is, no session
// has a current milestone, so no claim is recorded and nothing is completed.
std::optional<Milestone> current_milestone(db::Connection&, std::int64_t) { return std::nullopt; }

void mark_milestone_done(db::Connection&, std::int64_t) {}

}  // namespace ardel::session
