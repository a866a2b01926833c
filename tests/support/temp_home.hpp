#pragma once
// A throwaway home for one test: HOME and the XDG folders point into a fresh temporary
// folder for the test's lifetime, so nothing touches the real user folders.

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ardel::testing {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    for (const char* sub : {"home", "home/.local/share", "home/.config", "home/.cache", "home/Documents"})
      std::filesystem::create_directories(root_ / sub);
    set("HOME", root_ / "home");
    set("XDG_DATA_HOME", root_ / "home/.local/share");
    set("XDG_CONFIG_HOME", root_ / "home/.config");
    set("XDG_CACHE_HOME", root_ / "home/.cache");
  }
  ~TempHome() {
    std::error_code ignored;  // a leftover temp folder is harmless; never throw here
    std::filesystem::remove_all(root_, ignored);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path data_dir() const { return root_ / "home/.local/share/app.ardel.study"; }

 private:
  static void set(const char* name, const std::filesystem::path& value) { ::setenv(name, value.c_str(), 1); }
  std::filesystem::path root_;
};

}  // namespace ardel::testing
