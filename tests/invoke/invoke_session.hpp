#pragma once
// ardel-invoke as a live child process: lines are written to its standard input one at a
// time and its output is read as it comes, so a test can wait for one answer before
// sending the next call.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "invoke/run_invoke.hpp"

namespace ardel::testing {

//! The program and arguments that start the runner so that file permissions bind it as they
//! bind a student: as root, setpriv first drops the capabilities that read and search past
//! them; for anyone else, nothing.
inline std::vector<std::string> bound_by_file_permissions() {
  if (::geteuid() != 0) return {};
  return {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
}

class InvokeSession {
 public:
  //! Starts the runner with `options`, through `launcher` (a program and its arguments)
  //! when one is given.
  explicit InvokeSession(std::vector<std::string> options = {}, std::vector<std::string> launcher = {}) {
    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return;
    std::string program = invoke_executable().string();
    if (!launcher.empty()) {
      options.insert(options.begin(), program);
      options.insert(options.begin(), launcher.begin() + 1, launcher.end());
      program = launcher.front();
    }
    std::vector<char*> argv = invoke_argv(program, options);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    if (posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) child_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
  }
  ~InvokeSession() { finish(); }
  InvokeSession(const InvokeSession&) = delete;
  InvokeSession& operator=(const InvokeSession&) = delete;

  bool started() const { return child_ > 0; }

  //! Sends one call; its answer will carry the returned sequence number.
  int send(const nlohmann::json& call) {
    const std::string line = call.dump() + "\n";
    for (std::size_t written = 0; written < line.size();) {
      const ssize_t step = ::write(input_, line.data() + written, line.size() - written);
      if (step <= 0) break;
      written += static_cast<std::size_t>(step);
    }
    return next_seq_++;
  }

  //! The next output line as JSON, or nothing when none comes within `limit`.
  std::optional<nlohmann::json> next(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        seen_.push_back(nlohmann::json::parse(line, nullptr, false));
        return seen_.back();
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd wait{output_, POLLIN, 0};
      if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got == 0) output_ended_ = true;
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  //! Reads lines until the answer of `seq` arrives; that answer, or nothing.
  std::optional<nlohmann::json> answer(int seq, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    while (auto line = next(limit))
      if (line->is_object() && line->value("seq", -1) == seq) return line;
    return std::nullopt;
  }

  //! Every line read so far, in order.
  const std::vector<nlohmann::json>& seen() const { return seen_; }

  //! Ends the input and reads the output until the runner ends it, for at most `limit`;
  //! whether it ended in time (finish() then reaps the runner).
  bool end_input_and_wait_for_output_end(std::chrono::milliseconds limit) {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (auto now = deadline - limit; !output_ended_ && now < deadline; now = std::chrono::steady_clock::now())
      next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1));
    return output_ended_;
  }

  //! Ends the runner at once, as a crash or a kill would (finish() then reaps it).
  void kill() {
    if (child_ > 0) ::kill(child_, SIGKILL);
  }

  //! Ends the input and waits for the runner to exit; its exit status, or -1.
  int finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    while (output_ >= 0 && next(std::chrono::seconds(30))) {
    }
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    if (child_ <= 0) return -1;
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int output_ = -1;
  int next_seq_ = 0;
  bool output_ended_ = false;
  std::string buffer_;
  std::vector<nlohmann::json> seen_;
};

}  // namespace ardel::testing
