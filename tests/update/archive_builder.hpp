/*
 * Describes archive entries as plain values and turns a list of them into one compressed archive
 * held in a string. The helpers fill in the type and mode for each kind of entry, and make_archive
 * hands the list to libarchive in the order given. Paths and link targets get no check here, so a
 * test can describe an entry that climbs out of its folder.
 */
#pragma once
// Builds gzip-compressed tar archives in memory for updater tests.

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>
#include <vector>

namespace ardel::testing {

struct ArchiveEntry {
  std::string path;
  std::string content;      // files
  std::string link_target;  // symbolic links
  unsigned type = AE_IFREG;
  unsigned mode = 0644;
};

inline ArchiveEntry file(std::string path, std::string content, unsigned mode = 0644) {
  return {std::move(path), std::move(content), "", AE_IFREG, mode};
}
inline ArchiveEntry folder(std::string path) { return {std::move(path), "", "", AE_IFDIR, 0755}; }
inline ArchiveEntry link(std::string path, std::string target) {
  return {std::move(path), "", std::move(target), AE_IFLNK, 0777};
}
inline ArchiveEntry device(std::string path) { return {std::move(path), "", "", AE_IFCHR, 0644}; }

inline std::string make_archive(const std::vector<ArchiveEntry>& entries) {
  std::string out;
  std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  archive_write_add_filter_gzip(writer.get());
  archive_write_set_format_pax_restricted(writer.get());
  // libarchive hands over finished compressed blocks, which are appended to out. Returning the
  // full length tells it that the whole block was taken.
  archive_write_open(
      writer.get(), &out, nullptr,
      [](archive*, void* data, const void* buffer, std::size_t length) -> la_ssize_t {
        static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const auto& e : entries) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), e.path.c_str());
    archive_entry_set_filetype(entry.get(), e.type);
    archive_entry_set_perm(entry.get(), e.mode);
    if (e.type == AE_IFLNK) archive_entry_set_symlink(entry.get(), e.link_target.c_str());
    // A tar header comes before its data and carries the length, so the size must be set before
    // the header is written.
    if (e.type == AE_IFREG) archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
    archive_write_header(writer.get(), entry.get());
    if (e.type == AE_IFREG) archive_write_data(writer.get(), e.content.data(), e.content.size());
  }
  // Closing pushes the archive's end and the last compressed bytes into out. It must come before
  // the return, because the writer's own cleanup runs too late for the returned string.
  archive_write_close(writer.get());
  return out;
}

}  // namespace ardel::testing
