/*
 * Maps a file read-only, so its bytes can be used without copying them into a buffer; open closes
 * the descriptor on every path, and the MappedFile owns the mapping until its destructor.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "update/update.hpp"

namespace ardel::update {

Expected<MappedFile, std::string> MappedFile::open(const std::filesystem::path& file) {
  auto failed = [](std::string_view what) {
    return unexpected("Couldn't read the download: " + std::string(what));
  };
  int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return failed(std::system_category().message(errno));
  struct stat facts {};
  if (::fstat(descriptor, &facts) != 0) {
    // Kept because close may overwrite errno.
    int reason = errno;
    ::close(descriptor);
    return failed(std::system_category().message(reason));
  }
  auto size = static_cast<std::size_t>(facts.st_size);
  // mmap refuses a length of 0, so an empty file becomes a null pointer, which the destructor
  // skips.
  if (size == 0) {
    ::close(descriptor);
    return MappedFile(nullptr, 0);
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  int reason = errno;
  ::close(descriptor);  // the mapping keeps the file
  if (data == MAP_FAILED) return failed(std::system_category().message(reason));
  return MappedFile(data, size);
}

// Empties the source, so that only the new owner unmaps.
MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
  other.data_ = nullptr;
  other.size_ = 0;
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace ardel::update
