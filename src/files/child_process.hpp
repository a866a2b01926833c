#pragma once
// Runs a short-lived helper program to its end, bounded in time and in output: its
// standard input from a descriptor, its standard output collected, its standard error
// dropped. The child is always reaped; one that outlives its time is killed.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "records/expected.hpp"

namespace ardel::files {

struct ChildRun {
  bool finished = false;  // it ended on its own, within the time and the output bound
  int wait_status = 0;    // as waitpid gives it, when finished
  std::string output;     // what it wrote, up to the bound

  bool exited_with(int code) const;
};

// Runs `program` with `args` until it ends, at most `time_limit`, killing it once it has
// written more than `output_limit` bytes. Only the spawn can fail: the system's text.
Expected<ChildRun, std::string> run_child(const std::filesystem::path& program,
                                          const std::vector<std::string>& args, int input_fd,
                                          std::size_t output_limit, std::chrono::milliseconds time_limit);

}  // namespace ardel::files
