/*
 * Finds the executable of the AI component, or returns a "server" error whose text says how to get
 * it back. A path given in the options settles the matter alone: if nothing exists there, no other
 * place is tried. Otherwise the search starts from the running program's own path, looks in that
 * folder, and in development builds falls back to the source tree.
 */
#include <system_error>

#include "ai/component.hpp"

namespace ardel {
namespace {

constexpr std::string_view kComponentName = "ardel-core";
constexpr std::string_view kMissingInDevelopment =
    "The AI component is missing. Build it with `cmake --build --preset dev`, then restart Ardel.";
constexpr std::string_view kMissingWhenInstalled =
    "The AI component is missing. Reinstall Ardel to put it back, then restart Ardel.";
#ifdef ARDEL_DEVELOPMENT
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

bool present(const std::filesystem::path& path) {
  std::error_code ignored;  // metadata that cannot be read means there is nothing to start
  return std::filesystem::exists(path, ignored);
}

// The path of this program's executable, or the operating system's text.
Expected<std::filesystem::path, AiError> own_executable() {
  std::error_code error;
  // On Linux this link names the running executable, so the result does not depend on the working
  // folder or on how the program was started.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return unexpected(new_ai_error_owned("server", error.message()));
  return path;
}

}  // namespace

std::string_view ai::missing_component_message(bool development_build) {
  return development_build ? kMissingInDevelopment : kMissingWhenInstalled;
}

Expected<std::filesystem::path, AiError> ai::component_path(const AiOptions& options) {
  if (options.component) {
    if (!present(*options.component))
      return unexpected(new_ai_error("server", ai::missing_component_message(kDevelopmentBuild)));
    return *options.component;
  }
  auto self = own_executable();
  if (!self) return unexpected(std::move(self.error()));
  return locate_ai_component(*self);
}

Expected<std::filesystem::path, AiError> locate_ai_component(const std::filesystem::path& own_executable) {
  std::filesystem::path folder = own_executable.parent_path();
  // A bare file name has no parent folder; "." then makes the candidate "./ardel-core".
  if (folder.empty()) folder = ".";
  std::filesystem::path beside = folder / kComponentName;
  if (present(beside)) return beside;
#ifdef ARDEL_DEVELOPMENT
  std::filesystem::path development =
      std::filesystem::path(ARDEL_SOURCE_DIR) / "binaries" / "ardel-core-x86_64-unknown-linux-gnu";
  // Tried second, so a component beside the executable wins even in a development build.
  if (present(development)) return development;
#endif
  return unexpected(new_ai_error("server", ai::missing_component_message(kDevelopmentBuild)));
}

}  // namespace ardel
