#include "pipes/pipes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace ardel::pipes {
namespace {

// Owns a posix_spawn attribute/file-action pair for the duration of one spawn.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions_);
    ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

Expected<pid_t, int> spawn_child(const char* program, char* const argv[], int input_fd, int output_fd,
                                 ChildStderr stderr_to) {
  SpawnSetup setup;
  // dup2 clears close-on-exec on the child's copies; the originals close at exec.
  ::posix_spawn_file_actions_adddup2(setup.actions(), input_fd, STDIN_FILENO);
  ::posix_spawn_file_actions_adddup2(setup.actions(), output_fd, STDOUT_FILENO);
  if (stderr_to == ChildStderr::Discarded)
    ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The programs ignore SIGPIPE, and ignored signals survive exec: the child gets the defaults.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  ::posix_spawnattr_setsigdefault(setup.attributes(), &defaults);
  ::posix_spawnattr_setsigmask(setup.attributes(), &no_mask);
  ::posix_spawnattr_setflags(setup.attributes(), POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, program, setup.actions(), setup.attributes(), argv, environ);
  if (failed != 0) return unexpected(failed);
  return pid;
}

}  // namespace ardel::pipes
