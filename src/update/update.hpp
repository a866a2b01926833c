#pragma once
// The self-updater's work, free of GTK: versions, the release record, minisign signatures,
// HTTPS downloads, the per-user install layout and unpacking a release archive into it.
// The shell's updater operations drive it from a worker thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/expected.hpp"

namespace ardel::update {

// ---- versions ------------------------------------------------------------------------------

// A semantic version: major.minor.patch with an optional pre-release; build metadata is
// read and ignored, as precedence ignores it.
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
};

std::optional<Version> parse_version(std::string_view text);
// Negative, zero or positive, by semantic-version precedence.
int compare_versions(const Version& a, const Version& b);

// ---- signatures ----------------------------------------------------------------------------

struct PublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

// The configured key: base64 text wrapping a minisign public-key file (a comment line, then
// the key line).
Expected<PublicKey, std::string> decode_public_key(std::string_view configured);

// Checks a minisign signature over `data`: the key id, the signature (Ed25519 over the bytes,
// or over their BLAKE2b-512 hash for prehashed signatures), and the global signature over the
// trusted comment. `signature` is the release record's text: base64 of the signature file.
// Answers the trusted comment.
Expected<std::string, std::string> verify_signature(const PublicKey& key, std::string_view data,
                                                    std::string_view signature);

// ---- the release record --------------------------------------------------------------------

inline constexpr std::string_view kTarget = "linux";
inline constexpr std::string_view kArch = "x86_64";

struct Release {
  std::string version;
  std::string current_version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
  std::optional<std::uint64_t> size;  // the download's size in bytes, when the record gives it
  std::string raw_json;               // the record as the service sent it
};

// What a check or download says when the service answers something that does not read.
inline constexpr std::string_view kUnreadableAnswer =
    "The update service sent an answer Ardel can't read. Try again later.";

// The endpoint with {{target}}, {{arch}} and {{current_version}} filled in.
std::string endpoint_url(std::string_view endpoint, std::string_view current_version);

// Reads the service's answer. None when it offers nothing newer than `current_version`. A
// record whose `size` is beyond kMaxDownloadBytes does not read.
Expected<std::optional<Release>, std::string> read_release(std::string_view body,
                                                           std::string_view current_version);

// ---- downloads -----------------------------------------------------------------------------

// The largest download an update may be, whatever its record says.
inline constexpr std::uint64_t kMaxDownloadBytes = 512ull << 20;

struct HttpOptions {
  std::optional<std::filesystem::path> ca_file;  // trust only this certificate (tests)
  // A transfer that receives nothing for `silence_seconds` is given up; a slow one that keeps
  // moving may take up to `deadline_seconds` in all.
  long silence_seconds = 60;
  long deadline_seconds = 60 * 60;
  std::uint64_t max_bytes = kMaxDownloadBytes;  // refused as soon as the body grows past it
  const std::atomic<bool>* cancel = nullptr;    // set from another thread to give up
};

struct HttpReply {
  long status = 0;
  std::string body;
};

// GETs an https:// address with certificate checks; redirects stay on https. Any other
// scheme is refused before a connection is made.
Expected<HttpReply, std::string> https_get(std::string_view url, const HttpOptions& options);

// GETs like https_get, writing the body into `file`, which is created and must not exist. On
// failure the file is removed again. Answers the status.
Expected<long, std::string> https_download(std::string_view url, const HttpOptions& options,
                                           const std::filesystem::path& file);

// Downloads the release's archive like https_download, capped at the record's size when it
// gives one, and never above `options.max_bytes`.
Expected<long, std::string> download_release(const Release& release, HttpOptions options,
                                             const std::filesystem::path& file);

// A file's bytes, mapped read-only for as long as it lives (a download checked and unpacked
// without holding it in memory).
class MappedFile {
 public:
  static Expected<MappedFile, std::string> open(const std::filesystem::path& file);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// ---- installing ----------------------------------------------------------------------------

// A per-user install: <root>/versions/<version>/bin/ardel, <root>/current a link to the
// version folder in use.
struct InstallLayout {
  std::filesystem::path root;
  std::string running_version;
};

enum class InstallKind { PerUser, System, Unpacked };

struct Installation {
  InstallKind kind = InstallKind::Unpacked;
  InstallLayout layout;  // PerUser only
};

// Where the running executable lives: a per-user install, a system-wide one (a package under
// /usr or /opt), or a build folder that cannot update itself.
Installation installation_of(const std::filesystem::path& executable);

// Unpacks a gzip-compressed tar archive (its bytes) into a new folder `destination`, which
// must not exist. Entries that are absolute, climb with "..", are devices or links leading
// out of the folder refuse the whole archive, and nothing is left behind.
Expected<Unit, std::string> unpack_archive(std::string_view archive, const std::filesystem::path& destination);

// Unpacks the release into <root>/versions/<version> and switches <root>/current to it in
// one rename, keeping the old version's folder. Answers the new version's program.
Expected<std::filesystem::path, std::string> install_release(const InstallLayout& layout, std::string_view version,
                                                             std::string_view archive);

// Starts `program` detached from this process with `--wait-for-pid <our pid>`.
Expected<Unit, std::string> start_new_version(const std::filesystem::path& program);

// Blocks until process `pid` has ended (the old version, after an update).
void wait_for_process_end(long pid);

}  // namespace ardel::update
