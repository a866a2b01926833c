#pragma once
// The asset protocol: files of the allowed course folders, served to the page under the
// "asset:" scheme as asset://localhost/<percent-encoded absolute path>. This header holds
// the parts that need no GTK: the scope, the address, byte ranges and the headers.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/expected.hpp"

namespace ardel::shell {

inline constexpr std::string_view kAssetScheme = "asset";
inline constexpr std::string_view kAssetOrigin = "asset://localhost";

// The absolute path an asset address names, from the address's percent-encoded path
// ("/%2Fhome%2Fme%2Fa.pdf" or "/home/me/a.pdf"); none when it does not decode to an
// absolute path free of "." and ".." components.
std::optional<std::filesystem::path> asset_file_path(std::string_view uri_path);

// One open file descriptor, closed when the owner goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

enum class AssetRefusal {
  Outside,  // the canonical path lies in no allowed folder, or (when opened) is no regular file
  Missing,  // the path does not resolve
};

// A file of the scope, opened for reading.
struct AssetFile {
  UniqueFd fd;
  std::uint64_t size = 0;
  std::filesystem::path path;  // canonical
};

// The folders whose files may be served, by canonical path, at any depth. Shared between
// the main thread (which grows and shrinks it) and the scheme handler.
class AssetScope {
 public:
  // Adds a folder; false (nothing added) when it does not resolve to a folder.
  bool allow(const std::filesystem::path& folder);
  // Removes a folder, named as it was allowed or by its canonical path.
  void forbid(const std::filesystem::path& folder);
  // Whether a canonical path lies inside an allowed folder, by whole path components.
  bool contains(const std::filesystem::path& canonical) const;
  // The canonical path of a requested path when it lies inside the scope.
  Expected<std::filesystem::path, AssetRefusal> admit(const std::filesystem::path& requested) const;
  // Opens an admitted file without following a link, and checks the opened file again, so
  // that a link swapped in after the check cannot lead outside. Nothing is read.
  Expected<AssetFile, AssetRefusal> open(const std::filesystem::path& requested) const;

 private:
  struct Folder {
    std::filesystem::path given;  // lexically normal, as the caller named it
    std::filesystem::path canonical;
  };
  mutable std::mutex mutex_;
  std::vector<Folder> folders_;  // guarded by mutex_
};

// What a Range header asks of a file of a given size.
struct RangePlan {
  enum class Kind {
    Whole,          // 200: no range, or one the server ignores (malformed, several)
    Part,           // 206 with Content-Range
    Unsatisfiable,  // 416 with Content-Range "bytes */size"
  };
  Kind kind = Kind::Whole;
  std::uint64_t first = 0;   // first byte sent
  std::uint64_t length = 0;  // bytes sent
  friend bool operator==(const RangePlan&, const RangePlan&) = default;
};
RangePlan plan_range(std::optional<std::string_view> range_header, std::uint64_t size);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Sent with every answer of the protocol, a refusal included: course files are untrusted
// downloads, so nothing is sniffed and a served document runs sandboxed. A PDF is the one
// exception to the sandbox: WebKit's built-in viewer shows nothing under it.
HeaderList asset_base_headers(std::string_view content_type);
// The status and headers of an answer that serves a file.
int range_status(const RangePlan& plan);
HeaderList range_headers(const RangePlan& plan, std::uint64_t size);

}  // namespace ardel::shell
