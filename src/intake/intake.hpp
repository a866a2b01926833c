#pragma once
//! Course folders on disk: scanning, file kinds, class and assignment folders, copying
//! picked files into a course, resolving catalogued files, text lines, path facts, peeks
//! and photos. Every failure meant for the student is a plain message text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/expected.hpp"

namespace ardel::intake {

//! A value, or the message for the student that says why there is none.
template <class T>
using Result = Expected<T, std::string>;

// Limits of the course folder rules.
inline constexpr int kMaxScanDepth = 5;
inline constexpr std::size_t kMaxScanFiles = 2'000;
inline constexpr std::size_t kMaxFolderNameChars = 80;
inline constexpr std::uint64_t kMaxAddedFileBytes = 209'715'200;
inline constexpr std::uint64_t kMaxTextFileBytes = 1'048'576;
inline constexpr std::size_t kMaxPeekPaths = 6;
inline constexpr std::uint64_t kMaxPeekFileBytes = 41'943'040;
inline constexpr std::size_t kMaxPeekChars = 2'500;
inline constexpr std::uint64_t kMaxPhotoFileBytes = 31'457'280;

// ---- Scanning -------------------------------------------------------------------------

enum class FileKind { Pdf, Text, Doc, Image, Other };

//! The stored word of a kind: "pdf", "text", "doc", "image", "other".
std::string_view file_kind_word(FileKind kind);
//! The kind of a lower-cased extension (no dot).
FileKind file_kind_for_ext(std::string_view ext);
//! The lower-cased extension of a file name: the part after its last dot when the name
//! has a dot that is not its first character; empty otherwise.
std::string extension_of(std::string_view name);

struct ScannedFile {
  std::string rel_path;               //!< below the scanned folder, parts joined by "/"
  std::string name;                   //!< last component
  std::string ext;                    //!< lower case, no dot
  std::optional<std::string> folder;  //!< the assignment folder: first part of rel_path
  std::uint64_t size = 0;
  std::int64_t modified = 0;  //!< Unix seconds, 0 before the epoch
  FileKind kind = FileKind::Other;
  bool is_syllabus = false;
};

struct FolderScan {
  std::vector<ScannedFile> files;  //!< sorted by rel_path, byte order
  bool truncated = false;          //!< the walk met more than kMaxScanFiles files
};

//! Walks a course folder with the course filter. Fails with "{} isn't a folder I can open"
//! when the path is no folder, or with the text of a metadata error.
Result<FolderScan> scan_course_folder(const std::string& folder);

//! "CS 101" from "cs101 Intro": 2 to 5 leading letters, then 2 to 4 digits.
std::optional<std::string> course_code_from_folder(std::string_view name);

// ---- Names and paths ------------------------------------------------------------------

//! A folder name portable to every desktop made from what the student typed, or
//! "Give the assignment folder a name.".
Result<std::string> check_assignment_folder_name(std::string_view proposed);

//! The path's last component as text (invalid UTF-8 replaced by U+FFFD); none for a root,
//! an empty path or one ending in "..".
std::optional<std::string> last_component(std::string_view path);

//! True when `path` is `folder` or lies below it, compared by whole path components.
//! Both are taken as they are (callers pass canonical paths).
bool lies_within(std::string_view folder, std::string_view path);

//! The canonical (links resolved, absolute) form of a path as text, or the OS error text.
Result<std::string> canonical_text(const std::string& path);

//! Converts raw bytes to UTF-8 text, each invalid sequence becoming U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// ---- Class folders --------------------------------------------------------------------

//! The folder new classes go in: `base` unchanged when given, else the Documents folder
//! (XDG user dirs, else ~/Documents) joined with "Ardel"; "unknown path" without a home.
Result<std::string> class_base_folder(const std::optional<std::string>& base);

//! The disk side of making a class: the trimmed class name and the folder text to store.
struct ClassFolder {
  std::string name;
  std::string folder;
};

//! Checks the name, then adopts `folder` (canonicalised) or creates a new folder for the
//! class under the base folder. Touches no database.
Result<ClassFolder> prepare_class_folder(std::string_view name,
                                         const std::optional<std::string>& folder,
                                         const std::optional<std::string>& base);

//! Refuses a folder that is the file system's root or the home folder itself; `canonical`
//! is a canonical path text.
std::optional<std::string> refuse_broad_folder(const std::string& canonical);

// ---- Adding files ---------------------------------------------------------------------

//! Where copies go: an existing folder relative to the course folder ("" is the course
//! folder itself), or a new folder directly in it, with an optional "Brief" subfolder.
struct ExistingFolder {
  std::string folder;
};
struct NewFolder {
  std::string name;
  bool brief = false;
};

struct AddedFiles {
  std::string folder;              //!< as passed, or the cleaned new name; never "Brief"
  std::vector<std::string> files;  //!< names the copies received, in order
};

//! Copies picked files into the course after checking all of them. A copy is written under
//! a temporary name and renamed into place without replacing anything.
Result<AddedFiles> add_files_to_course(const std::string& course_folder,
                                       const ExistingFolder& target,
                                       const std::vector<std::string>& paths);
Result<AddedFiles> add_files_to_course(const std::string& course_folder,
                                       const NewFolder& target,
                                       const std::vector<std::string>& paths);

// ---- Course files and paths -----------------------------------------------------------

//! The canonical path of `rel_path` below `course_folder`, refused unless it lies inside
//! the canonical course folder.
Result<std::string> resolve_course_file(const std::string& course_folder,
                                        const std::string& rel_path);

struct TextLines {
  std::vector<std::string> lines;
  bool truncated = false;  //!< the file was longer than kMaxTextFileBytes
};

//! The first 1 MiB of a file as lines.
Result<TextLines> read_course_text_file(const std::string& path);
//! Splits text into lines: "\n" ends a line, a "\r" before it is dropped, a final "\n"
//! opens no empty line.
std::vector<std::string> split_lines(std::string_view text);

struct PathInfo {
  std::string path;
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;
};

//! Facts about one path (links followed), or none when it has no metadata or no name.
std::optional<PathInfo> inspect_path(const std::string& path);

struct FilePeek {
  std::string name;
  std::string text;
};

//! The beginning of one path's document text, or none when it has no metadata or name.
std::optional<FilePeek> peek_path(const std::string& path);
//! Peeks at the first kMaxPeekPaths paths, leaving out those that give nothing.
std::vector<FilePeek> peek_paths(const std::vector<std::string>& paths);

// ---- Photos ---------------------------------------------------------------------------

//! The bytes of a picture file after the extension and size checks.
Result<std::string> read_photo_file(const std::string& path);

}  // namespace ardel::intake
