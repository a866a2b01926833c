/*
 * Turns the command line into RunnerOptions and then into the application's own options. Arguments
 * are taken in pairs of flag and value, and the first bad pair ends parsing with a text for the
 * user. A repeated limit or component path overrides the earlier one.
 */
#include "invoke/runner_options.hpp"

#include <charconv>

namespace ardel::invoke {
namespace {

// A whole number of milliseconds from 1 to a day.
std::optional<std::chrono::milliseconds> milliseconds(std::string_view text) {
  constexpr long kDay = 86'400'000;
  long value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops quietly at the first non-digit, so the end check is what refuses "50ms".
  // Empty text fails through fault, and 0 falls below the range.
  if (fault != std::errc() || end != text.data() + text.size() || value < 1 || value > kDay) return std::nullopt;
  return std::chrono::milliseconds(value);
}

}  // namespace

Expected<RunnerOptions, std::string> parse_runner_options(std::span<char* const> args) {
  RunnerOptions options;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view flag = args[index];
    // Checked before the flag's name, so an unknown flag in last place is also reported as missing
    // its value.
    if (index + 1 == args.size()) return unexpected("missing value after " + std::string(flag));
    const std::string_view value = args[++index];
    if (flag == "--ai-component") {
      options.ai_component = std::filesystem::path(value);
    } else if (flag == "--credential-store" && value == "memory") {
      options.memory_credentials = true;
    } else if (flag == "--ai-reply-limit-ms" || flag == "--ai-health-limit-ms") {
      const auto limit = milliseconds(value);
      if (!limit) return unexpected("not a number of milliseconds: " + std::string(value));
      (flag == "--ai-reply-limit-ms" ? options.reply_limit : options.health_limit) = limit;
    } else if (flag == "--credential-store") {
      // Reached for any value but "memory", which the earlier branch has already taken.
      return unexpected("unknown credential store " + std::string(value));
    } else {
      return unexpected("unknown option " + std::string(flag));
    }
  }
  return options;
}

AppOptions app_options(const RunnerOptions& options) {
  AppOptions app;
  app.ai.component = options.ai_component;
  // A limit not given on the command line leaves the default in AppOptions untouched.
  if (options.reply_limit) app.ai.reply_limit = *options.reply_limit;
  if (options.health_limit) app.ai.health_limit = *options.health_limit;
  if (options.memory_credentials) app.ai.credentials = std::make_unique<MemoryCredentialStore>();
  return app;
}

}  // namespace ardel::invoke
