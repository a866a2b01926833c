#pragma once
// The work-files step of a session turn, through the work module of the assignments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::session {

//! A check of the saved work as the board shows it.
struct WorkCheck {
  std::string summary;           //!< the work-check event's summary text
  Json check;                    //!< the work-check item's check object
  bool reviewed = false;         //!< the AI component reviewed the work in this call
  bool made_difference = false;  //!< the review added notes or changed the milestone's status
};

//! The turn's work files: their summaries, and a check when one was forced.
struct TurnWork {
  std::vector<WorkFileSummary> summaries;
  std::optional<WorkCheck> check;
};

//! Collects and syncs the assignment's work files; with `force`, reviews them when a review
//! is due and gives the check.
asio::awaitable<Expected<TurnWork, AiError>> sync_work_for_turn(db::Database& database, AiProcess& ai,
                                                                std::int64_t assignment_id, bool force);

}  // namespace ardel::session
