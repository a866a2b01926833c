#include "files/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "files/file_bytes.hpp"
#include "pipes/pipes.hpp"

namespace ardel::files {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 1 << 16;
// Without a process descriptor to wait on, how often an ended output's child is looked at.
constexpr auto kExitPollInterval = std::chrono::milliseconds(1);

// A started child that is killed and reaped on every way out, unless reaped before.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the child's end (it has ended, or been killed) and gives its status.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }
  // Whether it has ended; reaped then, with its status kept.
  bool ended(int& status) {
    const pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == 0) return false;
    if (got < 0) status = -1;  // not ours to ask about any more: no outcome to trust
    pid_ = -1;
    return true;
  }

 private:
  pid_t pid_;
};

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Reads the output until it ends; false when the deadline or the bound came first.
bool collect_output(int fd, std::string& output, std::size_t limit, Clock::time_point deadline) {
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    const int ready = ::poll(&watch, 1, milliseconds_until(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return got == 0;
    output.append(chunk.data(), static_cast<std::size_t>(got));
    if (output.size() > limit) return false;
  }
}

// Waits for the child whose output has ended; false when the deadline came first.
bool await_exit(ChildGuard& child, int& status, Clock::time_point deadline) {
  FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0)));
  for (;;) {
    if (child.ended(status)) return true;
    if (Clock::now() >= deadline) return false;
    if (process.valid()) {
      pollfd watch{process.get(), POLLIN, 0};
      ::poll(&watch, 1, milliseconds_until(deadline));
    } else {
      std::this_thread::sleep_for(kExitPollInterval);
    }
  }
}

}  // namespace

bool ChildRun::exited_with(int code) const {
  return finished && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == code;
}

Expected<ChildRun, std::string> run_child(const std::filesystem::path& program,
                                          const std::vector<std::string>& args, int input_fd,
                                          std::size_t output_limit, std::chrono::milliseconds time_limit) {
  const Clock::time_point deadline = Clock::now() + time_limit;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return unexpected(system_error_text(errno));
  FileDescriptor output_read(ends[0]);
  FileDescriptor output_write(ends[1]);

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size());
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const auto pid = pipes::spawn_child(program.c_str(), argv.data(), input_fd, output_write.get(),
                                      pipes::ChildStderr::Discarded);
  if (!pid) return unexpected(system_error_text(pid.error()));
  ChildGuard child(*pid);
  ::close(output_write.release());  // the child holds the only writing end now

  ChildRun run;
  if (!collect_output(output_read.get(), run.output, output_limit, deadline)) return run;
  run.finished = await_exit(child, run.wait_status, deadline);
  return run;
}

}  // namespace ardel::files
