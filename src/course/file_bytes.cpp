/*
 * Reads a course file into memory for a preview. The path is resolved from the course folder, then
 * folders and files above kMaxPreviewBytes are refused before anything is opened. Each refusal is
 * a message text, not an AiError.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "course/course.hpp"
#include "intake/intake.hpp"

namespace ardel::course {
namespace {

constexpr std::uint64_t kBytesPerMegabyte = 1'048'576;

struct FileCloser {
  // Opened to read: a failed close loses nothing.
  void operator()(std::FILE* file) const noexcept { static_cast<void>(std::fclose(file)); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// The error number comes in by value, so building the text can't change it before strerror reads
// it.
std::string read_failure(const std::string& path, int error) {
  return "Can't read " + path + ": " + std::strerror(error);
}

}  // namespace

Expected<std::string, std::string> read_preview_bytes(const PreviewFile& file) {
  // The comparison is exact: "DOCX" or ".docx" would be refused.
  if (file.ext != "docx") return unexpected(file.name + " can't be previewed here");
  auto resolved = intake::resolve_course_file(file.course_folder, file.rel_path);
  if (!resolved) return unexpected(std::move(resolved).error());
  const std::string& path = *resolved;

  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0) return unexpected("Can't open " + path + ": " + std::strerror(errno));
  if (S_ISDIR(facts.st_mode)) return unexpected(intake::folder_not_file(file.name));
  const auto size = static_cast<std::uint64_t>(facts.st_size);
  if (size > kMaxPreviewBytes) {
    // The division drops the fraction: 26,000,000 bytes would be shown as 24 MB.
    return unexpected(path + " is too large to preview (" + std::to_string(size / kBytesPerMegabyte) +
                      " MB). Open it from its folder.");
  }

  OpenFile handle(std::fopen(path.c_str(), "rbe"));
  if (!handle) return unexpected(read_failure(path, errno));
  // Read to the end, whatever the size said: the file may have changed since, but it never
  // grows past the limit here.
  std::string bytes;
  bytes.reserve(size);
  char chunk[65536];
  // fread gives 0 both at the end and on an error, so ferror has to decide after the loop.
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, handle.get())) {
    // Checked before the append, so a file of exactly the limit still passes.
    if (bytes.size() + got > kMaxPreviewBytes) return unexpected(read_failure(path, EFBIG));
    bytes.append(chunk, got);
  }
  if (std::ferror(handle.get()) != 0) return unexpected(read_failure(path, errno));
  return bytes;
}

}  // namespace ardel::course
