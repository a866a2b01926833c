#include "invoke/runner_options.hpp"

namespace ardel::invoke {

Expected<RunnerOptions, std::string> parse_runner_options(std::span<char* const> args) {
  RunnerOptions options;
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string_view flag = args[index];
    if (index + 1 == args.size()) return unexpected("missing value after " + std::string(flag));
    const std::string_view value = args[++index];
    if (flag == "--ai-component") {
      options.ai_component = std::filesystem::path(value);
    } else if (flag == "--credential-store" && value == "memory") {
      options.memory_credentials = true;
    } else if (flag == "--credential-store") {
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
  if (options.memory_credentials) app.ai.credentials = std::make_unique<MemoryCredentialStore>();
  return app;
}

}  // namespace ardel::invoke
