// The entry check of release archives: every entry is read and judged before anything of
// the archive is written.

#include "update/archive_check.hpp"

#include <archive_entry.h>

#include <filesystem>

namespace ardel::update {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxEntries = 20000;

// A relative path that stays inside the folder it is read against.
bool stays_inside(const fs::path& path) {
  if (path.empty() || path.is_absolute()) return false;
  int depth = 0;
  for (const auto& part : path) {
    if (part == "..") {
      // Refused at once, not at the end: "../a" goes to -1 and back to 0, so its final depth would
      // look fine. "a/../b" runs 1, 0, 1 and passes.
      if (--depth < 0) return false;
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return true;
}

std::optional<std::string> check_entry(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  if (!name || !stays_inside(name)) return std::string("The update archive has a file outside its folder.");
  auto type = archive_entry_filetype(entry);
  if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
    return std::string("The update archive holds something that is not a file or a folder.");
  // A hard link names its target from the archive's top, so the target is judged as it stands.
  if (const char* hard = archive_entry_hardlink(entry); hard && !stays_inside(hard))
    return std::string("The update archive links outside its folder.");
  if (type == AE_IFLNK) {
    const char* target = archive_entry_symlink(entry);
    // A symlink's target is read from the link's own folder: for "bin/y", "../lib/x" becomes
    // "bin/../lib/x" and passes, while "../../x" is refused. An absolute target replaces the
    // folder when joined, and is refused as absolute.
    if (!target || !stays_inside(fs::path(name).parent_path() / target))
      return std::string("The update archive links outside its folder.");
  }
  return std::nullopt;
}

}  // namespace

// libarchive reads the bytes in place, so they must outlive the reader.
ArchiveReader open_archive_reader(std::string_view bytes) {
  ArchiveReader reader(archive_read_new());
  if (!reader) return reader;
  if (archive_read_support_filter_gzip(reader.get()) != ARCHIVE_OK ||
      archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
      archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    reader.reset();
  return reader;
}

std::optional<std::string> check_archive(std::string_view bytes) {
  ArchiveReader reader = open_archive_reader(bytes);
  if (!reader) return std::string("The update archive is not readable.");
  archive_entry* entry = nullptr;
  std::size_t count = 0;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    // Entry 20000 still passes, entry 20001 is refused.
    if (++count > kMaxEntries) return std::string("The update archive has too many files.");
    if (auto refused = check_entry(entry)) return refused;
    // Skipping still decompresses the data, so damage inside a file's content shows here.
    if (archive_read_data_skip(reader.get()) != ARCHIVE_OK) return std::string("The update archive is damaged.");
  }
  // The loop ends on anything but ARCHIVE_OK, a mere warning included; only a regular end after at
  // least one entry passes.
  if (status != ARCHIVE_EOF || count == 0) return std::string("The update archive is damaged.");
  return std::nullopt;
}

}  // namespace ardel::update
