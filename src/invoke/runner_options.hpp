#pragma once
// The runner's command line: --ai-component PATH, --credential-store memory, and the AI
// link's reply and health limits in milliseconds (tests shorten them).

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/lib.hpp"
#include "records/expected.hpp"

namespace ardel::invoke {

inline constexpr std::string_view kRunnerUsage =
    "usage: ardel-invoke [--ai-component PATH] [--credential-store memory] [--ai-reply-limit-ms N] "
    "[--ai-health-limit-ms N]";

struct RunnerOptions {
  std::optional<std::filesystem::path> ai_component;
  bool memory_credentials = false;
  std::optional<std::chrono::milliseconds> reply_limit;
  std::optional<std::chrono::milliseconds> health_limit;
};

Expected<RunnerOptions, std::string> parse_runner_options(std::span<char* const> args);

//! The application's options for a run with these runner options.
AppOptions app_options(const RunnerOptions& options);

}  // namespace ardel::invoke
