#pragma once
// A temporary home with helpers to lay out course folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_home.hpp"

namespace ardel::testing {

class IntakeTest : public ::testing::Test {
 protected:
  std::filesystem::path course() const { return home_.root() / "course"; }
  std::filesystem::path outside() const { return home_.root() / "outside"; }
  const TempHome& home() const { return home_; }

  void SetUp() override {
    std::filesystem::create_directories(course());
    std::filesystem::create_directories(outside());
  }

  //! Writes a file, making its folders; returns its path.
  static std::filesystem::path put(const std::filesystem::path& path, const std::string& bytes = "x") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  //! A file of exactly `size` bytes (sparse, so large sizes cost nothing).
  static std::filesystem::path sized(const std::filesystem::path& path, std::uintmax_t size) {
    put(path, "");
    std::filesystem::resize_file(path, size);
    return path;
  }

 private:
  TempHome home_;
};

}  // namespace ardel::testing
