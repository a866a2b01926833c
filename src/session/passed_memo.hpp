#pragma once
// Board texts already found in the writer's form, so that a board read again, as each turn's
// answer reads it, is compared with what was checked instead of checked again.

#include <cstdint>
#include <mutex>
#include <string_view>

#include "session/stored_json.hpp"

namespace ardel::session {

//! The process's memo of one session's passed items, held for the writing of one view.
class PassedMemo {
 public:
  //! Takes the memo for `session_id`; what it held of any other session is let go.
  explicit PassedMemo(std::int64_t session_id);

  //! The move's members when the item's blocks are a list and its move an object, both in
  //! the writer's form; null otherwise. The members read as the move does (the same bytes)
  //! and hold until the next call.
  const MoveMembers* passed(std::string_view key, std::string_view blocks, std::string_view move);

 private:
  std::unique_lock<std::mutex> lock_;
  MoveMembers checked_;
};

}  // namespace ardel::session
