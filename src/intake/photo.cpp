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

// Wider than kPhotoMediaTypes by bmp: such a file can be read, but a request that names image/bmp
// is refused.
constexpr std::array<std::string_view, 6> kPictureExtensions{"jpg", "jpeg", "png", "gif", "bmp", "webp"};
constexpr std::uint64_t kBytesPerMegabyte = 1'048'576;

bool has_picture_extension(std::string_view path) {
  // Only the last component counts, so the dot in "trip.png/notes" gives no extension.
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view ext = last.substr(dot + 1);
  if (lossy_utf8(ext) != ext) return false;
  const std::string lower = ascii_lower(ext);
  return std::find(kPictureExtensions.begin(), kPictureExtensions.end(), lower) != kPictureExtensions.end();
}

constexpr std::array<std::string_view, 4> kPhotoMediaTypes{"image/png", "image/gif", "image/jpeg", "image/webp"};

bool is_base64_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

// Steps the cursor over the text, so a multi-byte character adds one where size() would add
// several.
std::size_t char_count(std::string_view text) {
  CharCursor cursor(text);
  std::size_t count = 0;
  for (; !cursor.done(); ++count) cursor.next();
  return count;
}

}  // namespace

// The number of photos is checked first, then each photo in order by type, length and characters;
// the first failure ends the check.
std::optional<std::string> check_request_photos(const std::vector<Photo>& photos) {
  if (photos.size() > kMaxRequestPhotos)
    return "Send up to " + std::to_string(kMaxRequestPhotos) + " photos at a time.";
  for (const Photo& photo : photos) {
    if (std::find(kPhotoMediaTypes.begin(), kPhotoMediaTypes.end(), photo.media_type) == kPhotoMediaTypes.end())
      return std::string("That picture type isn't supported. Try a JPEG or PNG.");
    // Empty data shares the message for data that is too long.
    if (photo.data.empty() || char_count(photo.data) > kMaxPhotoDataChars)
      return std::string("That photo is too large. Try a smaller picture.");
    if (!std::all_of(photo.data.begin(), photo.data.end(), is_base64_character))
      return std::string("That photo couldn't be read. Try again.");
  }
  return std::nullopt;
}

// Joins the parts without checking or escaping them, so the photos should have passed
// check_request_photos first.
std::vector<std::string> photo_data_urls(const std::vector<Photo>& photos) {
  std::vector<std::string> urls;
  urls.reserve(photos.size());
  for (const Photo& photo : photos) urls.push_back("data:" + photo.media_type + ";base64," + photo.data);
  return urls;
}

// Checks run from cheap to costly: the extension needs no disk access, stat reads metadata only,
// and the content comes last. Every failure message carries the name worked out at the start.
Result<std::string> read_photo_file(const std::string& path) {
  const std::string name = last_component(path).value_or(lossy_utf8(path));
  if (!has_picture_extension(path))
    return unexpected(name + " isn't a picture Ardel can read. Use a JPEG, PNG or screenshot.");
  // c_str() is read only up to the first NUL, so such a path must be stopped before stat.
  if (!names_a_path(path)) return unexpected("Can't open " + name + ": " + errno_text(ENOENT));
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return unexpected("Can't open " + name + ": " + errno_text(errno));
  if (S_ISDIR(info.st_mode)) return unexpected(name + " is a folder, not a picture. Pick the picture itself.");
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // The limit itself, 30 MB, still passes. The division rounds down, so 33,000,000 bytes reads as
  // 31 MB.
  if (size > kMaxPhotoFileBytes)
    return unexpected(name + " is too large (" + std::to_string(size / kBytesPerMegabyte) + " MB).");
  auto opened = open_file_for_reading(path);
  if (!opened) return unexpected("Can't read " + name + ": " + opened.error());
  FileDescriptor file = std::move(*opened);
  std::string bytes;
  std::array<char, 64 * 1024> buffer{};
  for (;;) {
    // A read may bring fewer bytes than the buffer holds; only 0 marks the end of the file.
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the read before any byte arrived, so trying again loses nothing.
      if (errno == EINTR) continue;
      return unexpected("Can't read " + name + ": " + errno_text(errno));
    }
    // Tested before appending, so `bytes` never passes the limit even if the file keeps growing.
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxPhotoFileBytes)  // grew since the check
      return unexpected(name + " is too large (" +
                        std::to_string((bytes.size() + static_cast<std::size_t>(got)) / kBytesPerMegabyte) +
                        " MB).");
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace ardel::intake
