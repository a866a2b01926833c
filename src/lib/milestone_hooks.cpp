/*
 * Fills a hooks record with two callbacks: one forwards straight to the session module on the
 * caller's thread, the other returns a coroutine that runs the notebook tidy-up and drops its
 * result.
 */
#include "lib/milestone_hooks.hpp"

#include "session/session.hpp"

namespace ardel {
namespace {

// A coroutine of its own, holding its arguments: the hook's closure need not outlive it.
asio::awaitable<void> tidy_notebook(AppState& state, std::string done, std::int64_t course_id,
                                    std::optional<std::string> next) {
  // Made in a statement of its own, as the note on Runtime asks of every coroutine body.
  auto tidy = session::reflect_on_milestone(state.db, state.ai, std::move(done), course_id, std::move(next));
  (void)co_await std::move(tidy);
}

}  // namespace

setup::MilestoneFinishedHooks milestone_finished_hooks(AppState& state) {
  setup::MilestoneFinishedHooks hooks;
  hooks.record_event_in_open_sessions = [](db::Connection& connection, std::int64_t assignment_id,
                                           const std::string& title) {
    session::record_event_in_open_sessions(connection, assignment_id, title);
  };
  // Captures `state` by reference, so the AppState must outlive the hooks and each coroutine they
  // start.
  hooks.reflect_on_milestone = [&state](std::string done, std::int64_t course_id,
                                        std::optional<std::string> next) {
    return tidy_notebook(state, std::move(done), course_id, std::move(next));
  };
  return hooks;
}

}  // namespace ardel
