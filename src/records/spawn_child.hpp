#pragma once
// Starting a child program on pipes, shared by the AI link and the document helper's runner.

#include <sys/types.h>

#include "records/expected.hpp"

namespace ardel::records {

//! Where the child's standard error goes.
enum class ChildStderr { Inherited, Discarded };

//! Starts `program` with `argv` (argv[0] first, null-terminated) and this environment, its
//! standard input and output on `input_fd` and `output_fd`, every signal at its default
//! and none blocked. Gives the child's id, which the caller then owns and reaps, or
//! posix_spawn's error number. The descriptors stay the caller's.
Expected<pid_t, int> spawn_child(const char* program, char* const argv[], int input_fd, int output_fd,
                                 ChildStderr stderr_to);

}  // namespace ardel::records
