#include "session/work_link.hpp"

namespace ardel::session {

// The work module (work-file sync and review) is not in this tree yet: until it is, a turn
// sees no work files and no check.
asio::awaitable<Expected<TurnWork, AiError>> sync_work_for_turn(db::Database&, AiProcess&, std::int64_t, bool) {
  co_return TurnWork{};
}

}  // namespace ardel::session
