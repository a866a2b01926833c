/*
 * Reads the system clock as whole seconds since the Unix epoch, with earlier times clamped to 0.
 */
#include <chrono>

#include "setup/setup.hpp"

namespace ardel {

std::int64_t unix_now() {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  return since_epoch < 0 ? 0 : static_cast<std::int64_t>(since_epoch);
}

}  // namespace ardel
