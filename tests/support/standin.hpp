#pragma once
// The scripted AI component stand-in for one test: writes the script into the test's own
// folder and points the stand-in (through its environment, which child processes inherit)
// at it and at a request log. The script format is described at the top of
// tests/standin/standin.cpp.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/temp_home.hpp"

namespace ardel::testing {

class StandIn {
 public:
  StandIn(const TempHome& home, const nlohmann::json& script)
      : script_(home.root() / "standin-script.json"), log_(home.root() / "standin-requests.log") {
    rewrite(script);
    ::setenv("ARDEL_STANDIN_SCRIPT", script_.c_str(), 1);
    ::setenv("ARDEL_STANDIN_LOG", log_.c_str(), 1);
  }

  // The stand-in executable, built beside the tests.
  static std::filesystem::path executable() {
    const char* bin = std::getenv("ARDEL_BIN_DIR");
    return std::filesystem::path(bin != nullptr ? bin : ".") / "ardel-core-standin";
  }

  // Replaces the script; components started from now on answer from the new one.
  void rewrite(const nlohmann::json& script) const { std::ofstream(script_) << script.dump(); }

  // Every request line the stand-ins of this test received, in order, as written.
  std::vector<std::string> request_lines() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The same requests parsed (a line that is not JSON becomes a discarded value).
  std::vector<nlohmann::json> requests() const {
    std::vector<nlohmann::json> parsed;
    for (const auto& line : request_lines()) parsed.push_back(nlohmann::json::parse(line, nullptr, false));
    return parsed;
  }

 private:
  std::filesystem::path script_;
  std::filesystem::path log_;
};

}  // namespace ardel::testing
