#pragma once
// A folder made unreadable for the life of a test object. It binds a runner started through
// bound_by_file_permissions() (invoke/invoke_session.hpp), root included.

#include <filesystem>
#include <system_error>
#include <utility>

namespace ardel::testing {

//! A folder nobody may list or enter while this lives; its mode comes back after.
class Unreadable {
 public:
  explicit Unreadable(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::permissions(folder_, std::filesystem::perms::none, std::filesystem::perm_options::replace);
  }
  ~Unreadable() {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
  }
  Unreadable(const Unreadable&) = delete;
  Unreadable& operator=(const Unreadable&) = delete;

 private:
  std::filesystem::path folder_;
};

}  // namespace ardel::testing
