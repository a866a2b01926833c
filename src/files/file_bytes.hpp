#pragma once
// Reading a whole file into memory, bounded, with the operating system's error text.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "records/expected.hpp"

namespace ardel::files {

// An open file descriptor, closed on destruction.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over to a new owner.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens the file for reading without blocking on a pipe that has no writer; on failure
// the operating system's error text.
Expected<FileDescriptor, std::string> open_for_reading(const std::filesystem::path& path);

struct FileBytes {
  std::string bytes;
  bool over_limit = false;  // the file held more than the limit; `bytes` is then empty
};

// The file's bytes, at most `limit` of them; on failure the operating system's error text.
Expected<FileBytes, std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t limit);

// The operating system's text for an errno value.
std::string system_error_text(int error);

}  // namespace ardel::files
