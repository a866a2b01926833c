#pragma once
// An owned POSIX file descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "records/expected.hpp"

namespace ardel::intake {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);  // nothing useful to do with a close error of a reader
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  //! Closes now and reports the error number of close, 0 on success.
  int close() {
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

//! Opens a file for reading without ever blocking: a FIFO, device or socket is refused
//! ("Not a regular file"), not waited on. A folder opens, and fails at its first read
//! ("Is a directory"). Otherwise the failure is the system's text.
Expected<FileDescriptor, std::string> open_file_for_reading(const std::string& path);

}  // namespace ardel::intake
