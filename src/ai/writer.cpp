/*
 * Moves request lines from callers to the child's pipe through a locked queue that one thread
 * drains. A caller only queues a line and signals; the thread takes lines one at a time and writes
 * each outside the lock. When the pipe is full the thread sleeps in poll on both the pipe and an
 * eventfd, so abandoning can wake it from either of its two waits. The first failed write ends the
 * thread for good and reports that line and the ones still queued.
 */
#include "ai/writer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace ardel::ai {
namespace {

[[noreturn]] void throw_os_error(const char* what) {
  throw std::system_error(errno, std::system_category(), what);
}

}  // namespace

RequestWriter::RequestWriter(FileDescriptor input, LostLine lost)
    : input_(std::move(input)), lost_(std::move(lost)) {
  const int flags = ::fcntl(input_.get(), F_GETFL);
  // Without O_NONBLOCK a full pipe would hold the thread inside write, where the eventfd cannot
  // wake it.
  if (flags < 0 || ::fcntl(input_.get(), F_SETFL, flags | O_NONBLOCK) != 0) throw_os_error("fcntl");
  wake_ = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake_.valid()) throw_os_error("eventfd");
  // Starts last, because run uses both descriptors.
  thread_ = std::thread([this] { run(); });
}

RequestWriter::~RequestWriter() {
  abandon();
  if (thread_.joinable()) thread_.join();
}

bool RequestWriter::write(std::uint64_t id, std::string line) {
  {
    std::lock_guard guard(lock_);
    if (abandoned_ || failed_) return false;
    queue_.push_back({id, std::move(line)});
  }
  ready_.notify_one();
  return true;
}

void RequestWriter::abandon() {
  {
    std::lock_guard guard(lock_);
    if (abandoned_) return;
    abandoned_ = true;
    queue_.clear();
  }
  ready_.notify_one();
  const std::uint64_t one = 1;
  // The counter cannot overflow with one increment, so the write cannot fail.
  static_cast<void>(::write(wake_.get(), &one, sizeof one));
}

bool RequestWriter::failed() const {
  std::lock_guard guard(lock_);
  return failed_;
}

void RequestWriter::run() {
  for (;;) {
    Queued next;
    {
      std::unique_lock guard(lock_);
      ready_.wait(guard, [this] { return abandoned_ || !queue_.empty(); });
      if (abandoned_) break;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    const Wrote wrote = write_whole(next.line);
    if (wrote == Wrote::Abandoned) break;
    if (wrote == Wrote::Failed) {
      // The failing line has already left the queue, so its id goes first, ahead of those still
      // waiting.
      std::vector<std::uint64_t> lost{next.id};
      {
        std::lock_guard guard(lock_);
        failed_ = true;
        for (const Queued& queued : queue_) lost.push_back(queued.id);
        queue_.clear();
      }
      // Runs with the lock released, so the callback may call write or failed without deadlock.
      for (const std::uint64_t id : lost) lost_(id);
      break;
    }
  }
  input_.reset();
}

RequestWriter::Wrote RequestWriter::write_whole(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(input_.get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Wrote::Failed;
    // The pipe is full: wait until the child reads, or until the writer is abandoned.
    pollfd ready[] = {{input_.get(), POLLOUT, 0}, {wake_.get(), POLLIN, 0}};
    if (::poll(ready, 2, -1) < 0 && errno != EINTR) return Wrote::Failed;
    if (ready[1].revents != 0) return Wrote::Abandoned;
  }
  return Wrote::Whole;
}

}  // namespace ardel::ai
