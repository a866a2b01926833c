/*
 * Copies a file by streaming it into a hidden temporary file in the destination folder and then
 * moving that to its final name. The steps run in a fixed order: write, sync, close, rename; the
 * first error stops the copy and removes the temporary. The name from free_name_in is only a
 * suggestion, since something may take it before the rename, and the rename then fails without
 * overwriting.
 */
#include "intake/copy_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <random>

#include "intake/file_descriptor.hpp"
#include "intake/paths.hpp"

namespace ardel::intake {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBufferBytes = 256 * 1024;
constexpr int kTemporaryNameTries = 16;

//! Creates a new hidden file in `folder` (hidden names are never catalogued).
Result<std::pair<FileDescriptor, fs::path>> create_temporary(const fs::path& folder) {
  // One generator per thread, so concurrent copies need no lock around it.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  int last_error = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const fs::path candidate = folder / (".ardel-copy-" + std::to_string(random()));
    // O_EXCL makes the open fail if the name exists, even as a dangling link, so the file is
    // certain to be new. The process umask narrows the 0666 mode.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::pair{FileDescriptor(fd), candidate};
    last_error = errno;
    // Only a name clash is worth another random name; an error such as a full disk or a denied
    // permission would just repeat.
    if (last_error != EEXIST) break;
  }
  return unexpected(errno_text(last_error));
}

//! Writes everything of `from` into `to`; 0 or the error number.
int copy_bytes(int from, int to) {
  std::array<char, kCopyBufferBytes> buffer{};
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may accept fewer bytes than asked, so the rest of the block is offered again from
    // where it stopped.
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(to, buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      written += put;
    }
  }
}

//! Moves the finished file to its name, refusing to replace anything there.
int rename_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors, EEXIST among them, are final; only these two lead to the hard-link route.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the no-replace rename: a hard link also fails on an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string free_name_in(const fs::path& folder, const std::string& name) {
  if (!anything_at(folder / name)) return name;
  const std::size_t dot = name.rfind('.');
  // Only the last dot splits the name: "a.tar.gz" becomes "a.tar (2).gz". A leading dot is not an
  // extension, so ".env" becomes ".env (2)".
  const bool has_ext = dot != std::string::npos && dot != 0;
  const std::string stem = has_ext ? name.substr(0, dot) : name;
  const std::string ext = has_ext ? name.substr(dot) : std::string();
  for (unsigned long n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    if (!anything_at(folder / candidate)) return candidate;
  }
}

Result<Unit> copy_new_file(const fs::path& source, const fs::path& folder, const std::string& name) {
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return unexpected(errno_text(errno));
  // Made in the destination folder so that the final rename stays within one file system.
  auto temporary = create_temporary(folder);
  if (!temporary) return unexpected(std::move(temporary.error()));
  auto& [out, temporary_path] = *temporary;
  int error = copy_bytes(in.get(), out.get());
  // Synced before the rename, so that the final name doesn't appear ahead of the data after a
  // crash.
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  // Closes even after a failure, but keeps the earlier error, which is the real cause.
  if (const int closed = out.close(); error == 0) error = closed;
  if (error == 0) error = rename_without_replacing(temporary_path, folder / name);
  if (error != 0) {
    ::unlink(temporary_path.c_str());
    return unexpected(errno_text(error));
  }
  return Unit{};
}

}  // namespace ardel::intake
