#include "files/file_bytes.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ardel::files {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);  // nothing to do about a failed close of a read-only file
}

std::string system_error_text(int error) { return std::generic_category().message(error); }

Expected<FileDescriptor, std::string> open_for_reading(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) return unexpected(system_error_text(errno));
  return file;
}

Expected<FileBytes, std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit) {
  auto file = open_for_reading(path);
  if (!file) return unexpected(std::move(file.error()));
  FileBytes result;
  struct stat info {};
  // One byte past the limit is asked for, to learn that the file is longer; room for the read
  // that finds the end is held from the start, so the bytes are never moved.
  constexpr std::size_t kChunk = 1 << 20;
  if (::fstat(file->get(), &info) == 0 && info.st_size > 0)
    result.bytes.reserve(
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), limit)) +
        kChunk);
  while (true) {
    const std::uint64_t room = limit + 1 - result.bytes.size();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room, kChunk));
    const std::size_t old_size = result.bytes.size();
    result.bytes.resize(old_size + want);
    const ssize_t got = ::read(file->get(), result.bytes.data() + old_size, want);
    const int error = errno;
    if (got < 0) {
      if (error == EINTR) {
        result.bytes.resize(old_size);
        continue;
      }
      return unexpected(system_error_text(error));
    }
    result.bytes.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) break;
    if (result.bytes.size() > limit) {
      result.bytes = {};
      result.over_limit = true;
      break;
    }
  }
  return result;
}

}  // namespace ardel::files
