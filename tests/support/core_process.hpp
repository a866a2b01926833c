/*
 * Starts `ardel-core` with pipes on its standard input and output and exchanges JSON with it, one
 * value a line. `call` writes a request and takes the next output line as its reply without
 * comparing ids, so replies must be read in the order of the requests. Bytes read past a line stay
 * in `buffer_` for the next read. Destruction closes the input first, then waits for the child,
 * and kills it if it stays.
 */
#pragma once
// The AI component as a child process for tests: request lines in, reply lines out, with
// extra environment for the child only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace ardel::testing {

class CoreProcess {
 public:
  static std::filesystem::path executable() {
    const char* bin = std::getenv("ARDEL_BIN_DIR");
    return std::filesystem::path(bin != nullptr ? bin : ".") / "ardel-core";
  }

  explicit CoreProcess(std::vector<std::string> extra_environment = {}) {
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the child from holding its own copy of `to_child[1]`, with which it
    // would not see its input end after `close_input`. On failure `pid_` stays -1 and `started`
    // tells it.
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
    // The extra entries go first, so a lookup from the front finds them before an inherited entry
    // of the same name.
    std::vector<std::string> environment = std::move(extra_environment);
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    envp.reserve(environment.size());
    // Pointers are taken once the vector is complete, because growing it could move the strings.
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = executable().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 do not inherit close-on-exec, so they survive into the program.
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    // This holds for the whole test process: writing to a child that has exited then fails instead
    // of ending the tests.
    static_cast<void>(::signal(SIGPIPE, SIG_IGN));
  }
  ~CoreProcess() {
    close_input();
    if (pid_ > 0 && !wait_exit(std::chrono::seconds(10))) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }
  CoreProcess(const CoreProcess&) = delete;
  CoreProcess& operator=(const CoreProcess&) = delete;

  bool started() const { return pid_ > 0; }

  void write_raw(const std::string& bytes) {
    // A pipe may accept part of the bytes, so the rest is written in further steps.
    for (std::size_t written = 0; written < bytes.size();) {
      const ssize_t step = ::write(input_, bytes.data() + written, bytes.size() - written);
      if (step <= 0) return;
      written += static_cast<std::size_t>(step);
    }
  }
  void send(std::uint64_t id, const std::string& method, const nlohmann::json& params) {
    write_raw(nlohmann::json{{"id", id}, {"method", method}, {"params", params}}.dump() + "\n");
  }
  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  //! The next output line, or nothing when none comes within `limit` or the output ended.
  std::optional<std::string> next_line(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    // The deadline is set once, so output arriving without a newline does not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Buffered lines come first, even after the output ended: "a\nb\n" in one read gives "a" now
      // and "b" on the next call.
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || ended_) return std::nullopt;
      pollfd wait{output_, POLLIN, 0};
      if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) {
        ended_ = true;
        continue;
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  //! The next reply parsed (a line that is not JSON is a discarded value).
  std::optional<nlohmann::json> next_reply(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto line = next_line(limit);
    if (!line) return std::nullopt;
    return nlohmann::json::parse(*line, nullptr, false);
  }
  //! One request and its reply.
  nlohmann::json call(const std::string& method, const nlohmann::json& params) {
    send(next_id_, method, params);
    ++next_id_;
    auto reply = next_reply(std::chrono::seconds(60));
    return reply ? *reply : nlohmann::json();
  }

  // Turns true when a read meets the end, so read with `next_line` before asking.
  bool output_ended() const { return ended_; }

  //! Waits for the process to end; true when it did within `limit`.
  bool wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || done < 0) {
        // Forgetting the reaped pid keeps the destructor from signalling an unrelated process that
        // got the same number.
        pid_ = -1;
        return true;
      }
      pollfd nothing{-1, 0, 0};
      ::poll(&nothing, 0, 10);
    }
    return false;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
  bool ended_ = false;
  std::uint64_t next_id_ = 0;
};

}  // namespace ardel::testing
