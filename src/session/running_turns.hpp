#pragma once
// The sessions whose turn is running: a turn holds its session for as long as it runs, so a
// second turn of the same session is refused before it writes anything.

#include <cstdint>

#include "db/db.hpp"

namespace ardel::session {

class RunningTurn {
 public:
  //! Takes the session of `database` for one turn, unless a turn of it runs already.
  RunningTurn(const db::Database& database, std::int64_t session_id);
  ~RunningTurn();
  RunningTurn(const RunningTurn&) = delete;
  RunningTurn& operator=(const RunningTurn&) = delete;

  //! False when another turn of the session was running: this one must not go on.
  bool held() const { return held_; }

 private:
  const db::Database* database_;
  std::int64_t session_id_;
  bool held_;
};

}  // namespace ardel::session
