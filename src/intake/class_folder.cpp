// Where class folders go and the making of a new class folder on disk.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "intake/intake.hpp"
#include "intake/paths.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBaseFolderName = "Ardel";

std::optional<std::string> home_folder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; otherwise the paths built from it would start at the root.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return std::string(home);
}

//! XDG_DOCUMENTS_DIR from the user-dirs file: "$HOME/relative" or an absolute path.
std::optional<std::string> xdg_documents_folder(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
  const fs::path config_home =
      (config != nullptr && *config == '/') ? fs::path(config) : fs::path(home) / ".config";
  // A missing or unreadable file simply yields no lines, so the function returns nullopt and the
  // caller falls back to Documents.
  std::ifstream dirs(config_home / "user-dirs.dirs");
  static constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(dirs, line);) {
    if (line.rfind(kKey, 0) != 0) continue;
    const std::size_t end = line.rfind('"');
    // kKey ends with the opening quote. If that is the only quote on the line, rfind finds it at
    // kKey.size() - 1, and the length computed below would wrap around.
    if (end < kKey.size()) continue;
    std::string value = line.substr(kKey.size(), end - kKey.size());
    // Dropping the five characters of $HOME turns "$HOME/Docs" into "/home/u/Docs" for the home
    // folder /home/u. "$HOME/" becomes "/home/u/", loses its slash below and is then skipped as
    // equal to home.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    // A value that is the home folder itself means the user has no Documents folder.
    if (!value.empty() && value.front() == '/' && value != home) return value;
  }
  return std::nullopt;
}

// Stops at one character, so the root "/" survives.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Creates at most the last level of the path: the parent must already exist, so a mistyped or
// unmounted location is reported and no chain of folders is built.
Result<std::string> ensure_base_folder(const std::string& base) {
  std::error_code error;
  if (names_a_path(base) && fs::is_directory(base, error)) return base;
  // The slashes go first because parent_path of "/a/b/" is "/a/b", the folder itself, and not
  // "/a".
  const fs::path parent = fs::path(without_trailing_slashes(base)).parent_path();
  if (!names_a_path(base) || parent.empty() || !fs::is_directory(parent, error))
    return unexpected(
        std::string("The folder for your classes doesn't exist. Pick another in Settings \u203a Files."));
  // False without an error means the folder appeared in the meantime, which is fine for a shared
  // base folder, unlike for the class folder further down.
  if (!fs::create_directory(base, error) && error)
    return unexpected("Couldn't create " + base + ": " + error_text(error));
  return base;
}

}  // namespace

// Only works out the path and creates nothing. A base that was given is returned as it stands.
Result<std::string> class_base_folder(const std::optional<std::string>& base) {
  if (base) return *base;
  const auto home = home_folder();
  if (!home) return unexpected(std::string("unknown path"));
  const fs::path documents = xdg_documents_folder(*home).value_or(*home + "/Documents");
  return path_text(documents / kBaseFolderName);
}

// Has two routes: a given folder is adopted where it is, after the broad-folder check, while
// without one a new folder named after the class is made under the base folder.
Result<ClassFolder> prepare_class_folder(std::string_view name, const std::optional<std::string>& folder,
                                         const std::optional<std::string>& base) {
  static constexpr std::string_view kNoClassName = "Give the class a name.";
  const std::string trimmed(trim_white_space(name));
  if (trimmed.empty()) return unexpected(std::string(kNoClassName));

  if (folder) {
    auto canonical = canonical_text(*folder);
    if (!canonical) return unexpected(std::string("Can't open that folder."));
    if (auto refused = refuse_broad_folder(*canonical)) return unexpected(std::move(*refused));
    return ClassFolder{trimmed, std::move(*canonical)};
  }

  auto base_folder = class_base_folder(base);
  if (!base_folder) return unexpected(std::move(base_folder.error()));
  // Checked before ensure_base_folder, so a name that can't be used doesn't cause the base folder
  // to be created.
  auto folder_name = check_assignment_folder_name(trimmed);
  if (!folder_name) return unexpected(std::string(kNoClassName));
  auto ready = ensure_base_folder(*base_folder);
  if (!ready) return unexpected(std::move(ready.error()));

  const fs::path class_folder = fs::path(*base_folder) / *folder_name;
  if (anything_at(class_folder))
    return unexpected("There's already a folder called \"" + *folder_name + "\" in " + *base_folder +
                      ". Pick another name.");
  std::error_code error;
  if (!fs::create_directory(class_folder, error))  // false without error: it appeared meanwhile
    return unexpected("Couldn't create the folder: " + (error ? error_text(error) : errno_text(EEXIST)));
  // The canonical form, so the same folder can never be stored under two spellings.
  auto canonical = canonical_text(class_folder.native());
  // The folder exists by now, so if it can't be resolved the path as built is used and the call
  // still succeeds.
  return ClassFolder{trimmed, canonical ? std::move(*canonical) : path_text(class_folder)};
}

}  // namespace ardel::intake
