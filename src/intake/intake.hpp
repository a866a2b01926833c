#pragma once
//! Course folders on disk: scanning, file kinds, class and assignment folders, copying
//! picked files into a course, resolving catalogued files, text lines, path facts, peeks
//! and photos. Every failure meant for the student is a plain message text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"
#include "records/expected.hpp"

namespace ardel::intake {

//! A value, or the message for the student that says why there is none.
template <class T>
using Result = Expected<T, std::string>;

// Limits of the course folder rules.
//! Levels of a scan: the course folder's own entries are level one.
inline constexpr int kMaxScanDepth = 5;
//! The deepest folders a scan enters, and so reads the files of.
inline constexpr int kMaxScanFolderDepth = kMaxScanDepth - 1;
inline constexpr std::size_t kMaxScanFiles = 2'000;
inline constexpr std::size_t kMaxFolderNameChars = 80;
inline constexpr std::uint64_t kMaxAddedFileBytes = 209'715'200;
inline constexpr std::uint64_t kMaxTextFileBytes = 1'048'576;
inline constexpr std::size_t kPdfMarkWindowBytes = 1'024;
inline constexpr std::size_t kMaxPeekPaths = 6;
inline constexpr std::uint64_t kMaxPeekFileBytes = 41'943'040;
inline constexpr std::size_t kMaxPeekChars = 2'500;
inline constexpr std::uint64_t kMaxPhotoFileBytes = 31'457'280;

// ---- Scanning -------------------------------------------------------------------------

// The scan's records are the catalogue store's input.
using db::file_kind_word;
using db::FileKind;
using db::FolderScan;
using db::ScannedFile;

//! The kind of a lower-cased extension (no dot).
FileKind file_kind_for_ext(std::string_view ext);
//! The lower-cased extension of a file name: the part after its last dot when the name
//! has a dot that is not its first character; empty otherwise.
std::string extension_of(std::string_view name);

//! Walks a course folder with the course filter. Fails with "{} isn't a folder I can open"
//! when the path is no folder or cannot be listed, or with the text of a metadata error. A
//! subfolder that cannot be listed is passed over and named in `unlisted_folders`.
Result<FolderScan> scan_course_folder(const std::string& folder);

//! What the scan passed over, as sentences for the student; empty when it passed over
//! nothing.
std::string scan_notice(const FolderScan& scan);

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
Result<ClassFolder> prepare_class_folder(std::string_view name, const std::optional<std::string>& folder,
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
Result<AddedFiles> add_files_to_course(const std::string& course_folder, const ExistingFolder& target,
                                       const std::vector<std::string>& paths);
Result<AddedFiles> add_files_to_course(const std::string& course_folder, const NewFolder& target,
                                       const std::vector<std::string>& paths);

// ---- Course files and paths -----------------------------------------------------------

//! The canonical path of `rel_path` below `course_folder`, refused unless it lies inside
//! the canonical course folder.
Result<std::string> resolve_course_file(const std::string& course_folder, const std::string& rel_path);

//! The first 1 MiB of a file as lines, decoded as the document text reader decodes plain
//! text (byte-order marks, UTF-8, detected legacy encodings).
Result<TextLines> read_course_text_file(const std::string& path);

//! `path` again when the file named `name` there has the PDF mark "%PDF-" within its first
//! kPdfMarkWindowBytes bytes; else
//! a sentence for the student: an empty file, a folder, or a file that is no PDF inside.
Result<std::string> check_pdf_file(const std::string& path, const std::string& name);

//! What the student reads when a file turned out to be a folder.
std::string folder_not_file(const std::string& name);
//! Splits text into lines: "\n", "\r\n" or a lone "\r" ends a line; a final line end
//! opens no empty line.
std::vector<std::string> split_lines(std::string_view text);

//! Facts about one path (links followed), or none when it has no metadata or no name.
std::optional<PathInfo> inspect_path(const std::string& path);

//! The beginning of one path's document text, or none when it has no metadata or name.
std::optional<FilePeek> peek_path(const std::string& path);
//! Peeks at the first kMaxPeekPaths paths, leaving out those that give nothing.
std::vector<FilePeek> peek_paths(const std::vector<std::string>& paths);

// ---- Catalogue bodies (they take the database lock themselves) ----------------------

//! Opens a course folder, and everything below it, to the page's asset protocol.
using AllowFolder = std::function<void(const std::string& folder)>;

//! Makes a class: its folder (new under the base folder, or an existing one), then its
//! course with the scanned files; the folder is allowed in the asset scope.
Result<Course> create_class(db::Database& database, const AllowFolder& allow_course_folder, std::string_view name,
                            const std::optional<std::string>& folder, const std::optional<std::string>& base);

//! Copies picked files into a new assignment folder (`new_folder`, with "Brief" when
//! `brief`) or an existing assignment, then rescans the course.
Result<IntakeResult> add_assignment_files_body(db::Database& database, std::int64_t course_id,
                                               const std::optional<std::string>& new_folder,
                                               std::optional<std::int64_t> assignment_id,
                                               const std::vector<std::string>& paths, std::optional<bool> brief);

// ---- Photos ---------------------------------------------------------------------------

inline constexpr std::size_t kMaxRequestPhotos = 3;
inline constexpr std::size_t kMaxPhotoDataChars = 2'000'000;

//! The bytes of a picture file after the extension and size checks.
Result<std::string> read_photo_file(const std::string& path);
//! The message about the first unacceptable photo of a request, or none.
std::optional<std::string> check_request_photos(const std::vector<Photo>& photos);
//! "data:{mediaType};base64,{data}" for each photo, in order.
std::vector<std::string> photo_data_urls(const std::vector<Photo>& photos);

}  // namespace ardel::intake
