#pragma once
// The one writer of a component's standard input: request lines are queued whole and
// written in order on a thread of its own, so that no caller ever waits on the child's pipe.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ai/process.hpp"

namespace ardel::ai {

class RequestWriter {
 public:
  // Called on the writer's thread with the id of each queued line that will not be written
  // whole because the input has failed (the child closed it or ended).
  using LostLine = std::function<void(std::uint64_t id)>;

  // Takes the write end of the child's input and starts the thread. Throws
  // std::system_error when the thread or its wake-up descriptor cannot be made.
  RequestWriter(FileDescriptor input, LostLine lost);
  // Abandons, then joins the thread, which ends at once once abandoned.
  ~RequestWriter();
  RequestWriter(const RequestWriter&) = delete;
  RequestWriter& operator=(const RequestWriter&) = delete;

  // Queues the line of request `id`; false, with nothing queued, once writing has stopped.
  bool write(std::uint64_t id, std::string line);
  // Stops writing without waiting: a line the pipe has no room for is given up, the queued
  // ones are dropped, and the thread closes the input. Never blocks on the child.
  void abandon();
  // Whether writing has stopped because the input failed.
  bool failed() const;

 private:
  struct Queued {
    std::uint64_t id = 0;
    std::string line;
  };
  enum class Wrote { Whole, Failed, Abandoned };

  void run();
  Wrote write_whole(std::string_view bytes);

  FileDescriptor input_;  // non-blocking; used by the thread only
  FileDescriptor wake_;   // an eventfd, signalled by `abandon`
  LostLine lost_;
  mutable std::mutex lock_;
  std::condition_variable ready_;
  std::deque<Queued> queue_;  // guarded by `lock_`
  bool abandoned_ = false;    // guarded by `lock_`
  bool failed_ = false;       // guarded by `lock_`
  std::thread thread_;
};

}  // namespace ardel::ai
