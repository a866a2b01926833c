// Walking a course folder into the list of files the catalogue stores: breadth-first, and
// at the file limit syllabus files first, then documents, then the rest, the parts of the
// course taking turns (its top-level folders, and within each its own folders, down the
// tree) so that a big part's surplus is what is left out.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "intake/intake.hpp"
#include "intake/paths.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

namespace fs = std::filesystem;

// Build and tool folders that never hold course material; compared case-sensitively.
constexpr std::array<std::string_view, 7> kSkippedFolders{"out",    "venv",        "dist",        "build",
                                                          "target", "__pycache__", "node_modules"};

// Text kinds that hold data rather than prose or code; at the file limit they rank with
// pictures and other files.
constexpr std::array<std::string_view, 5> kDataExtensions{"csv", "json", "yml", "yaml", "toml"};

// Files the walk looks at before it stops; bounds its memory on a folder far over the limit.
constexpr std::size_t kMaxSeenFiles = 100'000;

//! The course filter: hidden and lock-file names, and build folders, are skipped.
bool course_scan_filter(std::string_view name, bool is_folder, int depth) {
  if (depth == 0) return true;
  if (!name.empty() && (name.front() == '.' || name.front() == '~')) return false;
  if (is_folder && std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end())
    return false;
  return true;
}

bool is_syllabus_name(std::string_view name) { return ascii_lower(name).find("syllabus") != std::string::npos; }

//! At the file limit syllabus files are kept first, then documents (PDF, office and text
//! files but data), then the rest.
enum class Rank { Syllabus = 0, Document = 1, Other = 2 };

Rank rank_of(std::string_view name, const std::string& ext) {
  if (is_syllabus_name(name)) return Rank::Syllabus;
  const FileKind kind = file_kind_for_ext(ext);
  if (kind == FileKind::Pdf || kind == FileKind::Doc) return Rank::Document;
  if (kind == FileKind::Text &&
      std::find(kDataExtensions.begin(), kDataExtensions.end(), ext) == kDataExtensions.end())
    return Rank::Document;
  return Rank::Other;
}

//! The folder part of a prefix such as "hw1/notes/": "hw1/notes"; "" for the scanned folder.
std::string folder_of(const std::string& rel_prefix) {
  return rel_prefix.empty() ? std::string() : rel_prefix.substr(0, rel_prefix.size() - 1);
}

struct Entry {
  std::string name;  // as listed: bytes, not yet known to be UTF-8
  bool is_folder = false;
  bool is_file = false;
};

struct Folder {
  std::string rel_prefix;  // "" or "a/b/"
  int depth = 0;
};

struct Found {
  std::string rel_prefix;
  std::string name;
  std::string ext;
  Rank rank = Rank::Other;
};

class FolderWalker {
 public:
  explicit FolderWalker(fs::path root) : root_(std::move(root)) {}

  //! Whether the scanned folder's own listing failed.
  bool top_unlisted = false;

  //! Walks breadth-first: each folder's entries in name order, its subfolders queued.
  void walk() {
    std::deque<Folder> queue{Folder{}};
    while (!queue.empty()) {
      const Folder folder = std::move(queue.front());
      queue.pop_front();
      if (seen_.size() >= kMaxSeenFiles) {
        left_out_.insert(folder_of(folder.rel_prefix));
        walk_stopped_ = true;
        continue;
      }
      for (const Entry& entry : list(folder)) {
        if (!course_scan_filter(entry.name, entry.is_folder, folder.depth + 1)) continue;
        if (!entry.is_folder && !entry.is_file) continue;  // links and specials are passed over
        if (lossy_utf8(entry.name) != entry.name) {
          // Such a name would read with U+FFFD and reach no file; the student is told.
          unreadable_names_.insert(folder_of(folder.rel_prefix));
          continue;
        }
        if (entry.is_folder) {
          const std::string rel_prefix = folder.rel_prefix + entry.name + "/";
          if (folder.depth + 1 <= kMaxScanFolderDepth)
            queue.push_back(Folder{rel_prefix, folder.depth + 1});
          else if (holds_anything(rel_prefix))  // listed, not entered
            too_deep_.insert(folder_of(rel_prefix));
          continue;
        }
        if (seen_.size() >= kMaxSeenFiles) {
          left_out_.insert(folder_of(folder.rel_prefix));
          walk_stopped_ = true;
          break;
        }
        std::string ext = extension_of(entry.name);
        const Rank rank = rank_of(entry.name, ext);
        seen_.push_back(Found{folder.rel_prefix, entry.name, std::move(ext), rank});
      }
    }
  }

  //! The files to keep, at most kMaxScanFiles, in the order of their turns. Fails with the
  //! text of a metadata error.
  Result<FolderScan> keep() {
    FolderScan scan;
    std::vector<std::size_t> order(seen_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const bool over = walk_stopped_ || seen_.size() > kMaxScanFiles;
    if (over) {
      const std::vector<std::size_t> turns = turns_in_tree();
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(seen_[a].rank, turns[a]) < std::tie(seen_[b].rank, turns[b]);
      });
    }
    for (const std::size_t index : order) {
      const Found& found = seen_[index];
      if (scan.files.size() >= kMaxScanFiles) {
        left_out_.insert(folder_of(found.rel_prefix));
        continue;
      }
      struct stat info {};
      if (::lstat((root_ / (found.rel_prefix + found.name)).c_str(), &info) != 0) {
        if (errno == ENOENT) continue;  // deleted between listing and reading
        return unexpected(errno_text(errno));
      }
      scan.files.push_back(scanned_file(found, info));
    }
    scan.truncated = over && !left_out_.empty();
    scan.unlisted_folders = std::move(unlisted_);
    scan.left_out_folders.assign(left_out_.begin(), left_out_.end());
    scan.too_deep_folders.assign(too_deep_.begin(), too_deep_.end());
    scan.unreadable_name_folders.assign(unreadable_names_.begin(), unreadable_names_.end());
    return scan;
  }

 private:
  //! The files below one folder, by where they are.
  struct Tree {
    std::vector<std::size_t> own;         // its own files, in walk order
    std::map<std::string, Tree> folders;  // its folders, by name
  };

  //! The files of a tree in the order of their turns: its own files as one part and each of
  //! its folders as another take turns, one file each, a part dropping out once it has no
  //! more; within a folder its parts take turns the same way.
  static std::vector<std::size_t> turns_of(const Tree& tree) {
    std::vector<std::vector<std::size_t>> parts;
    if (!tree.own.empty()) parts.push_back(tree.own);
    for (const auto& [name, folder] : tree.folders) parts.push_back(turns_of(folder));
    std::vector<std::size_t> order;
    std::vector<std::size_t> next(parts.size(), 0);
    std::vector<std::size_t> left(parts.size());
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    while (!left.empty()) {
      std::size_t kept = 0;
      for (const std::size_t part : left) {
        order.push_back(parts[part][next[part]++]);
        if (next[part] < parts[part].size()) left[kept++] = part;
      }
      left.resize(kept);
    }
    return order;
  }

  //! Each file's place among the files of its rank in the order of their turns, so that
  //! every part of the course keeps a share of the limit and only the biggest parts' last
  //! files are left out.
  std::vector<std::size_t> turns_in_tree() const {
    std::map<Rank, Tree> trees;
    for (std::size_t i = 0; i < seen_.size(); ++i) {
      Tree* tree = &trees[seen_[i].rank];
      const std::string_view prefix = seen_[i].rel_prefix;
      for (std::size_t at = 0; at < prefix.size();) {
        const std::size_t slash = prefix.find('/', at);
        tree = &tree->folders[std::string(prefix.substr(at, slash - at))];
        at = slash + 1;
      }
      tree->own.push_back(i);
    }
    std::vector<std::size_t> turns(seen_.size());
    for (const auto& [rank, tree] : trees) {
      const std::vector<std::size_t> order = turns_of(tree);
      for (std::size_t turn = 0; turn < order.size(); ++turn) turns[order[turn]] = turn;
    }
    return turns;
  }

  //! The folder's entries in name order (byte order). A folder that cannot be listed, or
  //! whose listing breaks off, is noted and the walk goes on; one that vanished while
  //! walked holds nothing.
  std::vector<Entry> list(const Folder& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    fs::directory_iterator it(root_ / folder.rel_prefix, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      const fs::directory_entry& entry = *it;
      // The listing's own entry types; a link is never followed.
      std::error_code type_error;
      const bool is_link = entry.is_symlink(type_error);
      const bool is_folder = !is_link && !type_error && entry.is_directory(type_error);
      const bool is_file = !is_link && !type_error && entry.is_regular_file(type_error);
      if (type_error) continue;  // vanished while listed
      entries.push_back(Entry{entry.path().filename().native(), is_folder, is_file});
    }
    if (error) note_unlisted(folder, error);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
  }

  //! Whether a folder the walk does not enter holds anything the course filter keeps.
  bool holds_anything(const std::string& rel_prefix) const {
    std::error_code error;
    fs::directory_iterator it(root_ / rel_prefix, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      std::error_code type_error;
      const bool is_folder = !it->is_symlink(type_error) && it->is_directory(type_error);
      if (course_scan_filter(it->path().filename().native(), is_folder, kMaxScanDepth + 1)) return true;
    }
    return false;
  }

  void note_unlisted(const Folder& folder, const std::error_code& error) {
    if (folder.depth == 0) {
      top_unlisted = true;
    } else if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
      unlisted_.push_back(folder_of(folder.rel_prefix));
    }
  }

  static ScannedFile scanned_file(const Found& found, const struct stat& info) {
    ScannedFile file;
    file.rel_path = found.rel_prefix + found.name;
    if (!found.rel_prefix.empty()) file.folder = found.rel_prefix.substr(0, found.rel_prefix.find('/'));
    file.name = found.name;
    file.ext = found.ext;
    file.kind = file_kind_for_ext(file.ext);
    file.size = static_cast<std::uint64_t>(info.st_size);
    file.modified = std::max<std::int64_t>(0, info.st_mtim.tv_sec);
    file.is_syllabus = is_syllabus_name(found.name);
    return file;
  }

  fs::path root_;
  std::vector<Found> seen_;
  bool walk_stopped_ = false;
  std::vector<std::string> unlisted_;
  std::set<std::string> left_out_;
  std::set<std::string> too_deep_;
  std::set<std::string> unreadable_names_;
};

}  // namespace

Result<FolderScan> scan_course_folder(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return unexpected(folder + " isn't a folder I can open");
  FolderWalker walker{fs::path(folder)};
  walker.walk();
  if (walker.top_unlisted) return unexpected(folder + " isn't a folder I can open");
  auto scan = walker.keep();
  if (!scan) return unexpected(std::move(scan.error()));
  std::sort(scan->files.begin(), scan->files.end(),
            [](const ScannedFile& a, const ScannedFile& b) { return a.rel_path < b.rel_path; });
  return scan;
}

}  // namespace ardel::intake
