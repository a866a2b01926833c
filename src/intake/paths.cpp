/*
 * Turns paths into text and answers questions about them. last_component and lies_within work on
 * the characters alone, while canonical_text asks the file system and so needs the path to exist;
 * refuse_broad_folder builds on it to compare a folder with the home folder. Failures of
 * canonical_text come back as the system's own message text.
 */
#include "intake/paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "intake/intake.hpp"

namespace ardel::intake {

namespace fs = std::filesystem;

std::string path_text(const fs::path& path) { return lossy_utf8(path.native()); }

std::string error_text(const std::error_code& error) { return error.message(); }

std::string errno_text(int error_number) { return std::generic_category().message(error_number); }

bool names_a_path(std::string_view path) { return path.find('\0') == std::string_view::npos; }

bool anything_at(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> last_component(std::string_view path) {
  // Components as the path names them: empty parts and "." are no components.
  std::string_view last;
  bool any = false;
  std::size_t start = 0;
  // Running on to start == size gives "a/b/" one last empty part, which is skipped, so the result
  // is "b".
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      last = part;
      any = true;
    }
    start = end + 1;
  }
  if (!any || last == "..") return std::nullopt;
  return lossy_utf8(last);
}

bool lies_within(std::string_view folder, std::string_view path) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (path.substr(0, folder.size()) != folder) return false;
  if (path.size() == folder.size() || folder == "/") return true;
  // The byte after the prefix must be a slash: "/a/bc" starts with "/a/b" but is not below it.
  return path[folder.size()] == '/';
}

Result<std::string> canonical_text(const std::string& path) {
  if (!names_a_path(path)) return unexpected(errno_text(ENOENT));
  std::error_code error;
  const fs::path canonical = fs::canonical(path, error);
  if (error) return unexpected(error_text(error));
  return path_text(canonical);
}

std::optional<std::string> refuse_broad_folder(const std::string& canonical) {
  static constexpr std::string_view kMessage =
      "That folder is too big to be one course. Pick the course's own folder instead.";
  if (canonical == "/") return std::string(kMessage);
  // `canonical` has its links resolved, so HOME must be resolved too, or a linked home would not
  // match. With HOME unset or unresolvable, only the root is refused.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    auto canonical_home = canonical_text(home);
    if (canonical_home && *canonical_home == canonical) return std::string(kMessage);
  }
  return std::nullopt;
}

}  // namespace ardel::intake
