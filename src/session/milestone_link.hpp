#pragma once
// What the sessions read and change of an assignment's milestones, through the milestone
// store of the assignments.

#include <cstdint>
#include <optional>

#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::session {

//! The assignment's first milestone, in plan order, whose status is "todo".
std::optional<Milestone> current_milestone(db::Connection& connection, std::int64_t assignment_id);
//! Marks the milestone done now.
void mark_milestone_done(db::Connection& connection, std::int64_t milestone_id);

}  // namespace ardel::session
