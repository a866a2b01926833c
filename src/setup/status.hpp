#pragma once
// The progress word of an assignment that has a setup row. Private to the setup module.

#include <span>
#include <string_view>

#include "records/records.hpp"

namespace ardel::setup {

//! "answering" without a scope; "done" with a scope, milestones, and none "todo";
//! otherwise "planned".
std::string_view setup_status_word(bool has_scope, std::span<const Milestone> milestones);

}  // namespace ardel::setup
