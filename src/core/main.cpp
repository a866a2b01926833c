// ardel-core: the AI component, started by the program with piped standard input and output.
#include <unistd.h>

#include "core/core.hpp"

int main() {
  return ardel::core::run_component(STDIN_FILENO, STDOUT_FILENO, ardel::core::settings_from_environment());
}
