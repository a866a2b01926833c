#include "core/answer_room.hpp"

#include <chrono>

namespace ardel::core {
namespace {

// How often a waiting answer looks at its abort flag.
constexpr std::chrono::milliseconds kAbortLookEvery{100};

}  // namespace

AnswerRoom::Share::Share(AnswerRoom& room) : room_(&room) {
  std::lock_guard guard(room.lock_);
  answer_ = room.answers_.emplace(room.answers_.end());
}

bool AnswerRoom::make_room(std::list<Answer>::iterator answer, std::size_t bytes) {
  // Room already on its way back from answers refused before.
  std::size_t coming_back = 0;
  for (auto later = std::next(answer); later != answers_.end(); ++later)
    if (later->refused) coming_back += later->bytes;
  for (auto later = answers_.end(); used_ - coming_back + bytes > cap_;) {
    if (--later == answer) return false;
    if (!later->refused) {
      later->refused = true;
      coming_back += later->bytes;
    }
  }
  return true;
}

AnswerRoom::Share::~Share() {
  {
    std::lock_guard guard(room_->lock_);
    room_->used_ -= answer_->bytes;
    room_->answers_.erase(answer_);
  }
  room_->given_back_.notify_all();
}

bool AnswerRoom::Share::grow(std::size_t bytes, const std::atomic<bool>& abort) {
  AnswerRoom& room = *room_;
  std::unique_lock guard(room.lock_);
  for (;;) {
    if (!answer_->refused && room.used_ + bytes <= room.cap_) {
      room.used_ += bytes;
      answer_->bytes += bytes;
      return true;
    }
    if (!answer_->refused && !room.make_room(answer_, bytes)) answer_->refused = true;
    if (answer_->refused || abort.load()) break;
    // The answers refused just now notice it at their next piece or progress call.
    room.given_back_.notify_all();
    room.given_back_.wait_for(guard, kAbortLookEvery);
  }
  room.used_ -= answer_->bytes;
  answer_->bytes = 0;
  guard.unlock();
  room.given_back_.notify_all();
  return false;
}

bool AnswerRoom::Share::refused() const {
  std::lock_guard guard(room_->lock_);
  return answer_->refused;
}

}  // namespace ardel::core
