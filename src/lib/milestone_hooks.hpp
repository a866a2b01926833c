#pragma once
// The study sessions' part of finishing the current milestone, handed to `edit_milestone`.
// Private to lib: the sessions module provides the two operations, and
// milestone_hooks.cpp is the one place that joins them to the assignments module.

#include "lib/lib.hpp"
#include "setup/setup.hpp"

namespace ardel {

//! The event in the assignment's open sessions and the notebook tidy-up for `state`.
setup::MilestoneFinishedHooks milestone_finished_hooks(AppState& state);

}  // namespace ardel
