#pragma once
// Child programs on pipes: starting one with its standard input and output on descriptors,
// and reading LF-terminated lines from a descriptor. Shared by the AI link, the document
// helper's runner and the AI component.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "records/expected.hpp"

namespace ardel::pipes {

//! Where the child's standard error goes.
enum class ChildStderr { Inherited, Discarded };

//! Starts `program` with `argv` (argv[0] first, null-terminated) and this environment, its
//! standard input and output on `input_fd` and `output_fd`, every signal at its default
//! and none blocked. Gives the child's id, which the caller then owns and reaps, or
//! posix_spawn's error number. The descriptors stay the caller's.
Expected<pid_t, int> spawn_child(const char* program, char* const argv[], int input_fd, int output_fd,
                                 ChildStderr stderr_to);

//! Reads LF-terminated lines from a descriptor (one CR before the LF dropped); a last line
//! without an LF counts too.
class LineReader {
 public:
  LineReader(int fd, std::size_t buffer_size);
  //! The next line; false once the input has ended, or a read has failed, with no part
  //! of a line left to give.
  bool next(std::string& line);
  //! Whether a read has failed (the end of the input is no failure).
  bool failed() const { return failed_; }

 private:
  bool fill();

  int fd_;
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

}  // namespace ardel::pipes
