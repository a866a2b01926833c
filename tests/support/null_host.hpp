#pragma once
// A shell host that does nothing: for tests and benchmarks that need a host but check
// none of its effects.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge.hpp"

namespace ardel::testing {

class NullHost final : public shell::Host {
 public:
  void emit(std::string_view, std::string) override {}
  void allow_asset_folder(const std::filesystem::path&) override {}
  void forbid_asset_folder(const std::filesystem::path&) override {}
  std::optional<std::string> open_url(std::string_view) override { return std::nullopt; }
  std::optional<std::string> open_path(const std::filesystem::path&) override { return std::nullopt; }
};

}  // namespace ardel::testing
