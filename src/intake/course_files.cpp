// Reaching single files: catalogued course files, text lines and facts about paths.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "files/files.hpp"
#include "intake/file_descriptor.hpp"
#include "intake/intake.hpp"
#include "intake/paths.hpp"

namespace ardel::intake {

namespace fs = std::filesystem;

// Both paths are made canonical before they are compared, so ".." parts and symbolic links in
// rel_path can't hide a target outside the course. Since canonical fails on a missing path, the
// file must exist.
Result<std::string> resolve_course_file(const std::string& course_folder, const std::string& rel_path) {
  std::error_code error;
  const fs::path folder = fs::canonical(course_folder, error);
  if (error) return unexpected(std::string("The course folder has moved or been deleted"));
  const fs::path file = fs::canonical(fs::path(course_folder) / rel_path, error);
  if (error) return unexpected(rel_path + " has moved or been deleted");
  std::string file_text = path_text(file);
  if (!lies_within(path_text(folder), file_text))
    return unexpected(std::string("That file is outside the course folder"));
  return file_text;
}

// Accepts \n, \r\n and a lone \r as line ends. "a\r\n\nb\n" gives "a", "" and "b": blank lines are
// kept, but the final line end doesn't add an empty line, and empty text gives no lines.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // compare clamps its length at the end of the text, so a \r in the last position is simply
    // unequal and counts as one byte.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

Expected<FileDescriptor, std::string> open_file_for_reading(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before the type check
  // could refuse it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return unexpected(errno_text(errno));
  struct stat info {};
  // Asks the open descriptor and not the path, so the type checked belongs to the very file that
  // is read later.
  if (::fstat(file.get(), &info) != 0) return unexpected(errno_text(errno));
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return unexpected(std::string("Not a regular file"));
  return file;
}

std::string folder_not_file(const std::string& name) {
  return name + " is a folder, not a file, so there's nothing to show.";
}

namespace {

bool is_folder(const FileDescriptor& file) {
  struct stat info {};
  return ::fstat(file.get(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string name_of(const std::string& path) { return last_component(path).value_or(path); }

}  // namespace

Result<std::string> check_pdf_file(const std::string& path, const std::string& name) {
  static constexpr std::string_view kMark = "%PDF-";
  auto opened = open_file_for_reading(path);
  if (!opened) return unexpected("Can't open " + name + ": " + opened.error());
  const FileDescriptor file = std::move(*opened);
  // A folder passes open_file_for_reading, so it is caught here; otherwise the first read would
  // fail with a less helpful system message.
  if (is_folder(file)) return unexpected(folder_not_file(name));
  // PDF readers look for the mark anywhere in the first kilobyte, after any bytes a
  // producer or a mail program put before it.
  std::string start(kPdfMarkWindowBytes, '\0');
  std::size_t have = 0;
  // One read may return less than asked, so this goes on until the window is full or the file
  // ends.
  while (have < start.size()) {
    const ssize_t got = ::read(file.get(), start.data() + have, start.size() - have);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return unexpected("Can't read " + name + ": " + errno_text(errno));
    }
    have += static_cast<std::size_t>(got);
  }
  if (have == 0) return unexpected(name + " is empty, so there's nothing to show.");
  // Searches only the bytes actually read, leaving out the zero filling of a file shorter than the
  // window.
  if (std::string_view(start).substr(0, have).find(kMark) == std::string_view::npos)
    return unexpected(name +
                      " isn't a PDF inside, so I can't show it. Open it from its folder to see what it is.");
  // Success hands back the path unchanged; the check reads only the start of the file.
  return path;
}

Result<TextLines> read_course_text_file(const std::string& path) {
  auto opened = open_file_for_reading(path);
  if (!opened) return unexpected("Can't open " + path + ": " + opened.error());
  FileDescriptor file = std::move(*opened);
  if (is_folder(file)) return unexpected(folder_not_file(name_of(path)));
  // The extra byte tells a file of exactly kMaxTextFileBytes, which is complete, from a longer
  // one, which is truncated. Memory use stays bounded whatever the file's size.
  std::string bytes(kMaxTextFileBytes + 1, '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(file.get(), bytes.data() + have, bytes.size() - have);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return unexpected(errno_text(errno));
    }
    have += static_cast<std::size_t>(got);
  }
  TextLines result;
  result.truncated = have > kMaxTextFileBytes;
  bytes.resize(std::min<std::size_t>(have, kMaxTextFileBytes));
  // Cutting at a byte count can split a character, so the decoder is told whether the end is the
  // file's own or a cut.
  DecodedText decoded = decode_plain_text(bytes, result.truncated ? TextEnding::Cut : TextEnding::Whole);
  bytes = {};
  result.lines = split_lines(decoded.text);
  // The note is set only when the decoder was unsure of its reading; the lines are returned either
  // way.
  if (decoded.reading == Reading::Unsure) result.note = std::string(kUnsureReadingNote);
  return result;
}

// stat follows symbolic links, so the folder flag and the size describe the target while the name
// is the link's own. A path that can't be examined, or that has no last component, gives nullopt.
std::optional<PathInfo> inspect_path(const std::string& path) {
  struct stat info {};
  if (!names_a_path(path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  auto name = last_component(path);
  if (!name) return std::nullopt;
  return PathInfo{path, std::move(*name), S_ISDIR(info.st_mode), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace ardel::intake
