/*
 * Starts child processes on piped standard input and output and ends them in growing steps of
 * force. Descriptors and processes are move-only owners that use -1 for "nothing held", so a
 * descriptor is closed by one owner and a child is reaped through one. Polling a process also
 * reaps it, which is how the stopping code drops finished children from its list while it waits.
 */
#include "ai/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "pipes/pipes.hpp"

namespace ardel::ai {
namespace {

constexpr auto kStopPollInterval = std::chrono::milliseconds(5);

std::string os_error_text(int code) { return std::system_category().message(code); }

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

Expected<Pipe, std::string> make_pipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of programs started later; an inherited write end would
  // hold the pipe open after we close ours.
  if (::pipe2(fds, O_CLOEXEC) != 0) return unexpected(os_error_text(errno));
  return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

// Waits until every process has ended or the deadline passes.
void reap_until(std::vector<Process>& processes, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    std::erase_if(processes, [](Process& p) { return !p.running(); });
    // Tested after a poll, so even a grace of zero drops the children that have already ended.
    if (processes.empty() || std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(kStopPollInterval);
  }
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void FileDescriptor::reset() {
  if (fd_ >= 0) ::close(fd_);  // nothing useful can be done about a failed close
  fd_ = -1;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A pipe may accept only part of the data: if 2 bytes of "hello" were written, the next round
    // sends "llo".
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

Process::~Process() {
  if (pid_ > 0) running();  // reaps it if it has ended; never waits here
}

// The source is left with -1, so two objects never wait for or signal the same child.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), stdin_(std::move(other.stdin_)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0) running();
    pid_ = std::exchange(other.pid_, -1);
    stdin_ = std::move(other.stdin_);
  }
  return *this;
}

bool Process::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t result = ::waitpid(pid_, &status, WNOHANG);
  if (result == 0) return true;
  // Once a child is reaped, the system may give its number to another process, so it must not be
  // used again.
  pid_ = -1;  // ended and reaped, or not ours to ask about
  return false;
}

void Process::signal(int number) {
  // The guard matters beyond tidiness: `kill` with -1 would signal every process we are permitted
  // to signal.
  if (pid_ > 0) ::kill(pid_, number);
}

void Process::reap() {
  if (pid_ <= 0) return;
  int status = 0;
  // A signal arriving during the wait interrupts it without the child having ended, so the wait is
  // repeated.
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

Expected<SpawnedChild, std::string> spawn_piped(const std::filesystem::path& program) {
  auto input = make_pipe();
  if (!input) return unexpected(std::move(input.error()));
  auto output = make_pipe();
  if (!output) return unexpected(std::move(output.error()));

  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  auto pid = pipes::spawn_child(program.c_str(), argv, input->read.get(), output->write.get(),
                                pipes::ChildStderr::Inherited);
  if (!pid) return unexpected(os_error_text(pid.error()));
  // The child's two pipe ends are closed in this process on return. If we kept the write end of
  // its output, our reader would never see the end of the stream.
  return SpawnedChild{Process(*pid, std::move(input->write)), std::move(output->read)};
}

// Each grace is one deadline shared by the whole list. With 5000 ms and 2000 ms, three children
// that ignore both requests take about 7 seconds together, not 21.
void stop_processes(std::vector<Process> processes, StopGrace grace) {
  for (auto& process : processes) process.close_stdin();
  reap_until(processes, std::chrono::steady_clock::now() + grace.after_stdin_closed);
  for (auto& process : processes) {
    process.signal(SIGTERM);
    process.signal(SIGCONT);  // a stopped process acts on SIGTERM only once it runs again
  }
  reap_until(processes, std::chrono::steady_clock::now() + grace.after_sigterm);
  for (auto& process : processes) {
    process.signal(SIGKILL);
    process.reap();
  }
}

// signal() fails only for a signal number that does not exist.
void ignore_sigpipe() { static_cast<void>(::signal(SIGPIPE, SIG_IGN)); }

}  // namespace ardel::ai
