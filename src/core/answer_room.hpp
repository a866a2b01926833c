#pragma once
// Room for the answers being received at once: their body bytes count against one cap.
// Answers are admitted in the order their bodies begin. When a piece of an answer would
// pass the cap, answers admitted after it are refused, the latest first, until the piece
// fits once they have given their room back; with none after it, the answer itself is
// refused. So the earliest answers always finish, and only the answers the cap cannot hold
// fail.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>

namespace ardel::core {

class AnswerRoom {
  struct Answer {
    std::size_t bytes = 0;
    bool refused = false;
  };

 public:
  //! One answer's room, given back when destroyed.
  class Share {
   public:
    //! Admits an answer whose body begins now, after every answer admitted before it.
    explicit Share(AnswerRoom& room);
    ~Share();
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

    //! Takes room for `bytes` more. When the cap is reached, refuses later answers and waits
    //! for them to give their room back. False when this answer has been refused room (or
    //! `abort` was set while it waited); it then holds no room.
    bool grow(std::size_t bytes, const std::atomic<bool>& abort);
    //! Whether an earlier answer has taken this one's room.
    bool refused() const;

   private:
    AnswerRoom* room_;
    std::list<Answer>::iterator answer_;
  };

  //! `cap` must be at least twice the largest answer, so that an answer never has to
  //! refuse the one admitted just before it.
  explicit AnswerRoom(std::size_t cap) : cap_(cap) {}

 private:
  // Refuses the latest answers after `answer` until `bytes` fit once they have given their
  // room back; false when they cannot. Caller holds the lock.
  bool make_room(std::list<Answer>::iterator answer, std::size_t bytes);

  const std::size_t cap_;
  mutable std::mutex lock_;
  std::condition_variable given_back_;
  std::size_t used_ = 0;       // guarded by `lock_`
  std::list<Answer> answers_;  // in admission order; guarded by `lock_`
};

}  // namespace ardel::core
