// Release archives are gzip-compressed tar files. The archive is read twice: once to check
// every entry, then to write them; nothing is written unless every entry passes.

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>
#include <system_error>

#include "update/archive_check.hpp"
#include "update/update.hpp"

namespace ardel::update {
namespace {

namespace fs = std::filesystem;

struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
using Writer = std::unique_ptr<archive, WriteDeleter>;

// Returns nullopt on success and a message on failure. Each block is written at the offset it was
// read with, so gaps in a sparse entry are kept. Any status except ARCHIVE_OK or ARCHIVE_EOF ends
// the copy, warnings included.
std::optional<std::string> copy_data(archive* from, archive* to) {
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  while (true) {
    int status = archive_read_data_block(from, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return std::nullopt;
    if (status != ARCHIVE_OK) return std::string("The update archive is damaged.");
    if (archive_write_data_block(to, block, size, offset) != ARCHIVE_OK)
      return "Couldn't write the update: " + std::string(archive_error_string(to));
  }
}

// Returns nullopt on success. A failure part way leaves what was already written in place, and
// unpack_archive removes it.
std::optional<std::string> extract(std::string_view bytes, const fs::path& destination) {
  ArchiveReader reader = open_archive_reader(bytes);
  Writer writer(archive_write_disk_new());
  if (!reader || !writer) return std::string("The update archive is not readable.");
  // Entry paths are made absolute under the destination after the check, so only ".." and
  // writing through links are guarded here.
  const int flags = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                    ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE;
  archive_write_disk_set_options(writer.get(), flags);
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    // Joining with an absolute path would discard the destination, so this relies on check_archive
    // having run on the same bytes first.
    fs::path target = destination / archive_entry_pathname(entry);
    archive_entry_set_pathname(entry, target.c_str());
    // A hard link names another entry of the archive, so its target needs the same prefix; left
    // relative, it would be looked up from the working directory.
    if (const char* hard = archive_entry_hardlink(entry))
      archive_entry_set_hardlink(entry, (destination / hard).c_str());
    // Nothing keeps set-id bits or world-writable modes from an archive.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    // Writing the header creates the entry on disk, so path, link and mode must be changed before
    // it. By now a mode of 04777 has become 0755, and 0664 has become 0644.
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
      return "Couldn't write the update: " + std::string(archive_error_string(writer.get()));
    if (archive_entry_size(entry) > 0)
      if (auto failed = copy_data(reader.get(), writer.get())) return failed;
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
      return "Couldn't write the update: " + std::string(archive_error_string(writer.get()));
  }
  // The loop also stops on a read error or warning, so only a real end of archive counts as
  // complete.
  if (status != ARCHIVE_EOF) return std::string("The update archive is damaged.");
  // Closing applies directory times and modes that libarchive held back. The deleter drops the
  // result of freeing, so the close is explicit to report a failure.
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    return "Couldn't write the update: " + std::string(archive_error_string(writer.get()));
  return std::nullopt;
}

}  // namespace

Expected<Unit, std::string> unpack_archive(std::string_view archive_bytes, const fs::path& destination) {
  if (auto refused = check_archive(archive_bytes)) return unexpected(*refused);
  std::error_code error;
  // create_directory returns false without an error when the folder is already there, which is how
  // the two messages are told apart. Stopping here also means the remove_all below deletes only a
  // folder this call made.
  if (!fs::create_directory(destination, error))
    return unexpected("Couldn't make the folder for the update: " +
                      (error ? error.message() : std::string("it exists already")));
  if (auto failed = extract(archive_bytes, destination)) {
    fs::remove_all(destination, error);
    return unexpected(*failed);
  }
  return Unit{};
}

}  // namespace ardel::update
