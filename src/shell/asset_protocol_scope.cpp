#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Whether `inner` is `folder` itself or lies below it, comparing whole components.
bool lies_in(const fs::path& folder, const fs::path& inner) {
  auto f = folder.begin(), i = inner.begin();
  for (; f != folder.end(); ++f, ++i) {
    if (f->empty()) continue;  // the trailing "" of "/a/b/"
    if (i == inner.end() || *f != *i) return false;
  }
  return true;
}

// Where an open descriptor leads now.
std::optional<fs::path> opened_path(int fd) {
  char resolved[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  if (realpath(link.c_str(), resolved) == nullptr) return std::nullopt;
  return fs::path(resolved);
}

}  // namespace

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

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
  folders_.push_back({folder.lexically_normal(), std::move(canonical)});
  return true;
}

void AssetScope::forbid(const fs::path& folder) {
  std::error_code error;
  const fs::path canonical = fs::canonical(folder, error);
  const fs::path given = folder.lexically_normal();
  std::lock_guard lock(mutex_);
  std::erase_if(folders_, [&](const Folder& f) { return f.given == given || (!error && f.canonical == canonical); });
}

bool AssetScope::contains(const fs::path& canonical) const {
  std::lock_guard lock(mutex_);
  return std::any_of(folders_.begin(), folders_.end(),
                     [&](const Folder& folder) { return lies_in(folder.canonical, canonical); });
}

Expected<fs::path, AssetRefusal> AssetScope::admit(const fs::path& requested) const {
  if (!requested.is_absolute()) return unexpected(AssetRefusal::Outside);
  std::error_code error;
  fs::path canonical = fs::canonical(requested, error);
  if (error) return unexpected(AssetRefusal::Missing);
  if (!contains(canonical) || !fs::is_regular_file(canonical, error)) return unexpected(AssetRefusal::Outside);
  return canonical;
}

Expected<AssetFile, AssetRefusal> AssetScope::open(const fs::path& requested) const {
  auto canonical = admit(requested);
  if (!canonical) return unexpected(canonical.error());
  // O_NONBLOCK: a FIFO swapped in after the check must not block the open.
  UniqueFd fd(::open(canonical->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return unexpected(errno == ENOENT ? AssetRefusal::Missing : AssetRefusal::Outside);
  struct stat info {};
  if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return unexpected(AssetRefusal::Outside);
  const auto now = opened_path(fd.get());
  if (!now || !contains(*now)) return unexpected(AssetRefusal::Outside);
  return AssetFile{std::move(fd), static_cast<std::uint64_t>(info.st_size), *now};
}

}  // namespace ardel::shell
