#pragma once
// Runs ardel-invoke as a child process with the test's HOME and XDG folders: standard
// input from a text, standard output as lines, standard error as text.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_home.hpp"

extern char** environ;

namespace ardel::testing {

struct InvokeRun {
  int status = -1;  // exit status, or -1 when the runner did not exit normally
  std::vector<std::string> lines;
  std::string errors;
};

inline std::filesystem::path invoke_executable() {
  const char* folder = std::getenv("ARDEL_BIN_DIR");
  return std::filesystem::path(folder != nullptr ? folder : ".") / "ardel-invoke";
}

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

//! The argument vector of a runner run: the program, then `options` (which must outlive it).
inline std::vector<char*> invoke_argv(const std::string& program, std::vector<std::string>& options) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& option : options) argv.push_back(option.data());
  argv.push_back(nullptr);
  return argv;
}

inline InvokeRun run_invoke(const TempHome& home, const std::string& input,
                            std::vector<std::string> options = {}) {
  const auto in_path = home.root() / "invoke.in";
  const auto out_path = home.root() / "invoke.out";
  const auto err_path = home.root() / "invoke.err";
  std::ofstream(in_path, std::ios::binary) << input;

  const std::string program = invoke_executable().string();
  std::vector<char*> argv = invoke_argv(program, options);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  InvokeRun run;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.errors = "could not start " + program;
    return run;
  }
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);

  std::istringstream out(read_all(out_path));
  for (std::string line; std::getline(out, line);) run.lines.push_back(line);
  run.errors = read_all(err_path);
  return run;
}

}  // namespace ardel::testing
