// A director that answers every request at once with one explanation, from a script in a
// folder of its own, for the benchmarks that time turns against the AI component stand-in.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace ardel::bench {

class InstantDirector {
 public:
  InstantDirector(std::string_view concept_name, std::string_view text) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    std::ofstream(folder_ / "script.json")
        << R"({"rules":[{"method":"directorStep","result":{"move":{"action":"explain","concept":")" << concept_name
        << R"("},"blocks":[{"type":"text","id":"t","text":")" << text << R"("}],"calls":[]}}]})";
    ::setenv("ARDEL_STANDIN_SCRIPT", (folder_ / "script.json").c_str(), 1);
    ::unsetenv("ARDEL_STANDIN_LOG");
  }
  ~InstantDirector() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  InstantDirector(const InstantDirector&) = delete;
  InstantDirector& operator=(const InstantDirector&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace ardel::bench
