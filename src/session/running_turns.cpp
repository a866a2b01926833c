// The running turns, by database and session, behind a mutex of their own that is held only
// while the set is read or changed (never with the database lock, never across a wait).

#include "session/running_turns.hpp"

#include <mutex>
#include <set>
#include <utility>

namespace ardel::session {
namespace {

using Key = std::pair<const db::Database*, std::int64_t>;

std::mutex& running_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::set<Key>& running_set() {
  static std::set<Key> running;
  return running;
}

}  // namespace

RunningTurn::RunningTurn(const db::Database& database, std::int64_t session_id)
    : database_(&database), session_id_(session_id) {
  const std::scoped_lock lock(running_mutex());
  held_ = running_set().emplace(database_, session_id_).second;
}

RunningTurn::~RunningTurn() {
  if (!held_) return;
  const std::scoped_lock lock(running_mutex());
  running_set().erase({database_, session_id_});
}

}  // namespace ardel::session
