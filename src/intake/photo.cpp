// Reading a picture file the student picked.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "intake/file_descriptor.hpp"
#include "intake/intake.hpp"
#include "intake/paths.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

constexpr std::array<std::string_view, 6> kPictureExtensions{"jpg", "jpeg", "png", "gif", "bmp", "webp"};
constexpr std::uint64_t kBytesPerMegabyte = 1'048'576;

bool has_picture_extension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = last.substr(dot + 1);
  if (lossy_utf8(ext) != ext) return false;
  const std::string lower = ascii_lower(ext);
  return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), lower) !=
         kPictureExtensions.end();
}

}  // namespace

Result<std::string> read_photo_file(const std::string& path) {
  const std::string name = last_component(path).value_or(lossy_utf8(path));
  if (!has_picture_extension(path))
    return unexpected(name + " isn't a picture Ardel can read. Use a JPEG, PNG or screenshot.");
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return unexpected("Can't open " + name + ": " + errno_text(errno));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > kMaxPhotoFileBytes)
    return unexpected(name + " is too large (" + std::to_string(size / kBytesPerMegabyte) + " MB).");
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return unexpected("Can't read " + name + ": " + errno_text(errno));
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return unexpected("Can't read " + name + ": " + errno_text(errno));
    }
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxPhotoFileBytes)  // grew since the check
      return unexpected(name + " is too large (" +
                        std::to_string((bytes.size() + static_cast<std::size_t>(got)) / kBytesPerMegabyte) + " MB).");
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace ardel::intake
