#pragma once
// The runner's command line: --ai-component PATH, --credential-store memory.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/lib.hpp"
#include "records/expected.hpp"

namespace ardel::invoke {

inline constexpr std::string_view kRunnerUsage =
    "usage: ardel-invoke [--ai-component PATH] [--credential-store memory]";

struct RunnerOptions {
  std::optional<std::filesystem::path> ai_component;
  bool memory_credentials = false;
};

Expected<RunnerOptions, std::string> parse_runner_options(std::span<char* const> args);

//! The application's options for a run with these runner options.
AppOptions app_options(const RunnerOptions& options);

}  // namespace ardel::invoke
