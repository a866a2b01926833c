#pragma once
// Child processes with piped standard input and output: spawning, polling, stopping.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "records/expected.hpp"

namespace ardel::ai {

// An owned file descriptor; closed when destroyed.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// Writes every byte, retrying after interruptions; false when the pipe is gone.
bool write_all(int fd, std::string_view bytes);

// A started child process. Until it has been reaped, the destructor leaves it running
// and reaps it without waiting if it has already ended.
class Process {
 public:
  Process() = default;
  Process(pid_t pid, FileDescriptor stdin_write) : pid_(pid), stdin_(std::move(stdin_write)) {}
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  FileDescriptor& stdin_pipe() { return stdin_; }
  void close_stdin() { stdin_.reset(); }

  // Asks, without waiting, whether the process is still running. An ended process is
  // reaped; a failed question counts as ended.
  bool running();
  // Sends a signal while the process has not been reaped.
  void signal(int number);
  // Waits for the process to end and reaps it.
  void reap();

 private:
  pid_t pid_ = -1;
  FileDescriptor stdin_;
};

struct SpawnedChild {
  Process process;
  FileDescriptor stdout_read;
};

// Starts `program` without arguments, with the program's environment and working folder,
// standard input and output on new pipes and standard error inherited. Every other
// descriptor of ours is close-on-exec. The failure is the operating system's text.
Expected<SpawnedChild, std::string> spawn_piped(const std::filesystem::path& program);

// How long stopping waits before it escalates.
struct StopGrace {
  std::chrono::milliseconds after_stdin_closed{5000};
  std::chrono::milliseconds after_sigterm{2000};
};

// Ends every process: closes their standard input, waits up to the first grace for them to
// end, sends SIGTERM (and SIGCONT, for a stopped one) to those still running, waits the
// second grace, then SIGKILL; every process is reaped before this returns.
void stop_processes(std::vector<Process> processes, StopGrace grace);

// Makes a write to a closed pipe fail with EPIPE instead of ending the program.
void ignore_sigpipe();

}  // namespace ardel::ai
