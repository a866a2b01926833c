#pragma once
// The window's side for the headless runner: every event and shell effect is printed as
// one JSON line instead of being performed.

#include "invoke/output.hpp"
#include "shell/bridge.hpp"

namespace ardel::invoke {

class PrintingHost final : public shell::Host {
 public:
  explicit PrintingHost(Output& output) : output_(output) {}

  //! {"event":NAME,"payload":VALUE}
  void emit(std::string_view event, std::string payload_json) override;
  //! {"shell":"allow_asset_folder","path":..} and {"shell":"forbid_asset_folder","path":..}
  void allow_asset_folder(const std::filesystem::path& folder) override;
  void forbid_asset_folder(const std::filesystem::path& folder) override;
  //! {"shell":"open_url","url":..} and {"shell":"open_path","path":..}; both succeed.
  std::optional<std::string> open_url(std::string_view url) override;
  std::optional<std::string> open_path(const std::filesystem::path& path) override;

 private:
  void effect(std::string_view kind, std::string_view key, std::string_view value);
  Output& output_;
};

}  // namespace ardel::invoke
