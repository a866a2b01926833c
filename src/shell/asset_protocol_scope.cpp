/*
 * Turns the path of an asset request into an open descriptor of a regular file, provided that file
 * lies in an allowed folder. The URI's path is decoded and screened first; opening then resolves
 * links, tests the result against the folder list, opens it, and tests the opened file once more.
 * The folder list is shared between threads under a mutex that is taken separately for each test
 * or change, so the list may change between the two tests.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "shell/asset_protocol.hpp"

namespace ardel::shell {
namespace fs = std::filesystem;
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding that refuses malformed escapes and an escaped NUL.
std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the sign. "%4" at the end has i + 2 equal to the size
    // and is refused, which also keeps the two reads below in bounds.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    // A decoded NUL would end the path early in the C calls that take c_str().
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Whether `inner` is `folder` itself or lies below it, by whole components: both are
// canonical, so comparing their texts up to a separator is enough.
bool lies_in(const std::string& folder, const std::string& inner) {
  if (!inner.starts_with(folder)) return false;
  // Without the separator test the folder "/data/pic" would take in "/data/pictures", where the
  // character at index 9 is 't'. The folder "/" already ends in its separator, so there the prefix
  // alone decides.
  return inner.size() == folder.size() || folder.ends_with('/') || inner[folder.size()] == '/';
}

// Where an open descriptor leads now: one readlink of its /proc entry.
std::optional<fs::path> opened_path(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  // readlink adds no terminator and cuts a long target silently, so a full buffer counts as
  // truncated. A target without a leading slash, such as that of a pipe, is no file path.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || target[0] != '/') return std::nullopt;
  return fs::path(std::string(target, static_cast<std::size_t>(length)));
}

// realpath(3): one call, where std::filesystem::canonical walks component by component.
std::optional<fs::path> real_path(const fs::path& path) {
  // With a null buffer realpath allocates the result with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return fs::path(resolved.get());
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    // Leaves -1 behind in the source, so its destructor does not close the descriptor a second
    // time.
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Decoding comes before the checks, so "%2e%2e" is recognised as ".." and refused. The path
// "/%2Fhome%2Fa.png" decodes to "//home/a.png" and yields "/home/a.png".
std::optional<fs::path> asset_file_path(std::string_view uri_path) {
  auto decoded = percent_decoded(uri_path);
  if (!decoded) return std::nullopt;
  std::string_view text = *decoded;
  if (text.starts_with("//")) text.remove_prefix(1);  // "/" + the encoded absolute path
  if (!text.starts_with('/')) return std::nullopt;
  fs::path path(text);
  for (const auto& part : path)
    if (part == "." || part == "..") return std::nullopt;
  return path;
}

bool AssetScope::allow(const fs::path& folder) {
  std::error_code error;
  fs::path canonical = fs::canonical(folder, error);
  if (error || !fs::is_directory(canonical, error)) return false;
  std::lock_guard lock(mutex_);
  // Both spellings are kept, so that forbid can still match the given one once the folder is gone
  // and has no canonical path.
  folders_.push_back({folder.lexically_normal(), std::move(canonical)});
  return true;
}

void AssetScope::forbid(const fs::path& folder) {
  std::error_code error;
  const fs::path canonical = fs::canonical(folder, error);
  const fs::path given = folder.lexically_normal();
  std::lock_guard lock(mutex_);
  // Removes every entry for this very folder, repeated ones included; entries for its parents or
  // subfolders stay.
  std::erase_if(folders_,
                [&](const Folder& f) { return f.given == given || (!error && f.canonical == canonical); });
}

bool AssetScope::contains(const fs::path& canonical) const {
  std::lock_guard lock(mutex_);
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const Folder& folder) { return lies_in(folder.canonical.native(), canonical.native()); });
}

Expected<fs::path, AssetRefusal> AssetScope::admit(const fs::path& requested) const {
  if (!requested.is_absolute()) return unexpected(AssetRefusal::Outside);
  auto canonical = real_path(requested);
  if (!canonical) return unexpected(AssetRefusal::Missing);
  // The test uses the resolved path, so a link inside an allowed folder that leads out of it is
  // refused.
  if (!contains(*canonical)) return unexpected(AssetRefusal::Outside);
  return std::move(*canonical);
}

Expected<AssetFile, AssetRefusal> AssetScope::open(const fs::path& requested) const {
  auto canonical = admit(requested);
  if (!canonical) return unexpected(canonical.error());
  // O_NONBLOCK: a FIFO swapped in after the check must not block the open.
  UniqueFd fd(::open(canonical->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  // A link put in the file's place makes O_NOFOLLOW fail with an errno other than ENOENT, and so
  // counts as Outside.
  if (fd.get() < 0) return unexpected(errno == ENOENT ? AssetRefusal::Missing : AssetRefusal::Outside);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return unexpected(AssetRefusal::Outside);
  // The path may have come to mean another file since admit resolved it. The descriptor tells what
  // was really opened, and this second test also notices a folder forbidden in the meantime.
  const auto now = opened_path(fd.get());
  if (!now || !contains(*now)) return unexpected(AssetRefusal::Outside);
  return AssetFile{std::move(fd), static_cast<std::uint64_t>(info.st_size), *now};
}

}  // namespace ardel::shell
