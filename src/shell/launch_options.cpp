/*
 * Reads the program's command line into LaunchOptions and stops with a message at the first
 * argument it cannot accept. In development builds the environment sets the starting value for the
 * development server; the flag can then turn it on but not off.
 */
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kAutomationFlag = "--automation";
constexpr std::string_view kDevServerFlag = "--dev-server";
constexpr std::string_view kWaitForPidFlag = "--wait-for-pid";

}  // namespace

Expected<LaunchOptions, std::string> parse_launch_options(std::span<char* const> args) {
  LaunchOptions options;
#ifdef ARDEL_DEVELOPMENT
  const char* dev = std::getenv("ARDEL_DEV_SERVER");
  // Just "1" counts: "0", "true" or an empty value leave it off.
  options.dev_server = dev != nullptr && std::string_view(dev) == "1";
#endif
  // Starts at 1 because args[0] is the program's name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == kAutomationFlag) {
      options.automation = true;
    } else if (arg == kDevServerFlag) {
#ifdef ARDEL_DEVELOPMENT
      options.dev_server = true;
#else
      return unexpected(std::string("this build does not load the development server"));
#endif
    } else if (arg == kWaitForPidFlag && i + 1 < args.size()) {
      // Started by the updater: the old version's process, still ending.
      const std::string_view pid = args[++i];
      long value = 0;
      auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
      // The whole text must be a positive number that fits: "12x" stops early, "0" and "-5" are
      // not positive, and too many digits set the error.
      if (error != std::errc{} || end != pid.data() + pid.size() || value <= 0)
        return unexpected("not a process id: " + std::string(pid));
      options.wait_for_pid = value;
    } else {
      // A final --wait-for-pid with no value after it ends up here too.
      return unexpected("unknown option " + std::string(arg));
    }
  }
  return options;
}

}  // namespace ardel::shell
