#include "lib/milestone_hooks.hpp"

namespace ardel {

// Until the study sessions module stands, finishing a milestone tells no session and
// tidies no notebook. Its engineer points these at session::record_event_in_open_sessions
// and session::reflect_on_milestone (the latter with `state.db` and `state.ai`).
setup::MilestoneFinishedHooks milestone_finished_hooks(AppState& /*state*/) {
  setup::MilestoneFinishedHooks hooks;
  hooks.record_event_in_open_sessions = [](db::Connection&, std::int64_t, const std::string&) {};
  hooks.reflect_on_milestone = [](std::string, std::int64_t, std::optional<std::string>) -> asio::awaitable<void> {
    co_return;
  };
  return hooks;
}

}  // namespace ardel
