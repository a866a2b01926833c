// Walking a course folder into the list of files the catalogue stores.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>

#include "intake/intake.hpp"
#include "intake/paths.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

namespace fs = std::filesystem;

// Build and tool folders that never hold course material; compared case-sensitively.
constexpr std::array<std::string_view, 7> kSkippedFolders{"out",    "venv",        "dist",        "build",
                                                          "target", "__pycache__", "node_modules"};

//! The course filter: hidden and lock-file names, and build folders, are skipped.
bool course_scan_filter(std::string_view name, bool is_folder, int depth) {
  if (depth == 0) return true;
  if (!name.empty() && (name.front() == '.' || name.front() == '~')) return false;
  if (is_folder && std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end())
    return false;
  return true;
}

bool is_syllabus_name(std::string_view name) { return ascii_lower(name).find("syllabus") != std::string::npos; }

enum class Walk { Continue, Stop };

class FolderWalker {
 public:
  FolderScan scan;

  //! Whether the scanned folder's own listing failed.
  bool top_unlisted = false;

  //! Lists one folder at `depth` (its entries are at depth + 1). A folder that cannot be
  //! listed, or whose listing breaks off, is noted and the walk goes on; one that vanished
  //! while walked holds nothing.
  Result<Walk> visit(const fs::path& folder, const std::string& rel_prefix, int depth) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      const fs::directory_entry& entry = *it;
      const std::string raw_name = entry.path().filename().native();
      // The listing's own entry types; a link is never followed.
      std::error_code type_error;
      const bool is_link = entry.is_symlink(type_error);
      const bool is_folder = !is_link && !type_error && entry.is_directory(type_error);
      const bool is_file = !is_link && !type_error && entry.is_regular_file(type_error);
      if (type_error) continue;  // vanished while listed
      if (!course_scan_filter(raw_name, is_folder, depth + 1)) continue;
      const std::string name = lossy_utf8(raw_name);
      if (is_folder) {
        if (depth + 1 >= kMaxScanDepth) continue;  // listed, not entered
        auto walked = visit(entry.path(), rel_prefix + name + "/", depth + 1);
        if (!walked || *walked == Walk::Stop) return walked;
        continue;
      }
      if (!is_file) continue;  // links and specials are passed over
      if (scan.files.size() >= kMaxScanFiles) {
        scan.truncated = true;
        return Walk::Stop;
      }
      struct stat info {};
      if (::lstat(entry.path().c_str(), &info) != 0) {
        if (errno == ENOENT) continue;  // deleted between listing and reading
        return unexpected(errno_text(errno));
      }
      add_file(rel_prefix, name, info);
    }
    if (error) note_unlisted(rel_prefix, depth, error);
    return Walk::Continue;
  }

 private:
  void note_unlisted(const std::string& rel_prefix, int depth, const std::error_code& error) {
    if (depth == 0) {
      top_unlisted = true;
    } else if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
      scan.unlisted_folders.push_back(rel_prefix.substr(0, rel_prefix.size() - 1));
    }
  }

  void add_file(const std::string& rel_prefix, const std::string& name, const struct stat& info) {
    ScannedFile file;
    file.rel_path = rel_prefix + name;
    if (!rel_prefix.empty()) file.folder = rel_prefix.substr(0, rel_prefix.find('/'));
    file.name = name;
    file.ext = extension_of(name);
    file.kind = file_kind_for_ext(file.ext);
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.modified = std::max<std::int64_t>(0, info.st_mtim.tv_sec);
    file.is_syllabus = is_syllabus_name(name);
    scan.files.push_back(std::move(file));
  }
};

}  // namespace

Result<FolderScan> scan_course_folder(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return unexpected(folder + " isn't a folder I can open");
  FolderWalker walker;
  auto walked = walker.visit(folder, "", 0);
  if (!walked) return unexpected(std::move(walked.error()));
  if (walker.top_unlisted) return unexpected(folder + " isn't a folder I can open");
  auto& files = walker.scan.files;
  std::stable_sort(files.begin(), files.end(),
                   [](const ScannedFile& a, const ScannedFile& b) { return a.rel_path < b.rel_path; });
  // Two names that differ only in invalid bytes read as the same text; keep the first.
  files.erase(std::unique(files.begin(), files.end(),
                          [](const ScannedFile& a, const ScannedFile& b) { return a.rel_path == b.rel_path; }),
              files.end());
  return std::move(walker.scan);
}

}  // namespace ardel::intake
