/*
 * Runs the work review for a session turn and turns its outcome into the file summaries and, when
 * forced, a check for the board.
 */
#include "session/work_link.hpp"

#include "work/work.hpp"

namespace ardel::session {
namespace {

// A review made a difference when it added notes or changed the milestone's review status.
bool made_difference(const work::WorkReviewOutcome& outcome) {
  return !outcome.notes.empty() || outcome.status_before != outcome.status_after;
}

}  // namespace

asio::awaitable<Expected<TurnWork, AiError>> sync_work_for_turn(db::Database& database, AiProcess& ai,
                                                                std::int64_t assignment_id, bool force) {
  auto review = work::run_work_review(database, ai, assignment_id, force);
  auto outcome = co_await std::move(review);
  if (!outcome) co_return unexpected(std::move(outcome).error());
  TurnWork work;
  work.summaries = outcome->files;
  // Without force the check stays empty, whatever the review did, so callers must test for it
  // before reading it.
  if (force) {
    work.check = WorkCheck{work::work_check_summary(*outcome), work::work_check_json(*outcome), outcome->reviewed,
                           made_difference(*outcome)};
  }
  co_return work;
}

}  // namespace ardel::session
