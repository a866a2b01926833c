// Release archives are gzip-compressed tar files. The archive is read twice: once to check
// every entry, then to write them; nothing is written unless every entry passes.

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <memory>
#include <system_error>

#include "update/update.hpp"

namespace ardel::update {
namespace {

namespace fs = std::filesystem;

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
using Reader = std::unique_ptr<archive, ReadDeleter>;
using Writer = std::unique_ptr<archive, WriteDeleter>;

constexpr std::size_t kMaxEntries = 20000;

Reader open_reader(std::string_view bytes) {
  Reader reader(archive_read_new());
  if (!reader) return reader;
  if (archive_read_support_filter_gzip(reader.get()) != ARCHIVE_OK ||
      archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
      archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK)
    reader.reset();
  return reader;
}

// A relative path that stays inside the folder it is read against.
bool stays_inside(const fs::path& path) {
  if (path.empty() || path.is_absolute()) return false;
  int depth = 0;
  for (const auto& part : path) {
    if (part == "..") {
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
  if (const char* hard = archive_entry_hardlink(entry); hard && !stays_inside(hard))
    return std::string("The update archive links outside its folder.");
  if (type == AE_IFLNK) {
    const char* target = archive_entry_symlink(entry);
    if (!target || !stays_inside(fs::path(name).parent_path() / target))
      return std::string("The update archive links outside its folder.");
  }
  return std::nullopt;
}

std::optional<std::string> check_archive(std::string_view bytes) {
  Reader reader = open_reader(bytes);
  if (!reader) return std::string("The update archive is not readable.");
  archive_entry* entry = nullptr;
  std::size_t count = 0;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    if (++count > kMaxEntries) return std::string("The update archive has too many files.");
    if (auto refused = check_entry(entry)) return refused;
    if (archive_read_data_skip(reader.get()) != ARCHIVE_OK) return std::string("The update archive is damaged.");
  }
  if (status != ARCHIVE_EOF || count == 0) return std::string("The update archive is damaged.");
  return std::nullopt;
}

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

std::optional<std::string> extract(std::string_view bytes, const fs::path& destination) {
  Reader reader = open_reader(bytes);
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
    fs::path target = destination / archive_entry_pathname(entry);
    archive_entry_set_pathname(entry, target.c_str());
    if (const char* hard = archive_entry_hardlink(entry))
      archive_entry_set_hardlink(entry, (destination / hard).c_str());
    // Nothing keeps set-id bits or world-writable modes from an archive.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
      return "Couldn't write the update: " + std::string(archive_error_string(writer.get()));
    if (archive_entry_size(entry) > 0)
      if (auto failed = copy_data(reader.get(), writer.get())) return failed;
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
      return "Couldn't write the update: " + std::string(archive_error_string(writer.get()));
  }
  if (status != ARCHIVE_EOF) return std::string("The update archive is damaged.");
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    return "Couldn't write the update: " + std::string(archive_error_string(writer.get()));
  return std::nullopt;
}

}  // namespace

Expected<Unit, std::string> unpack_archive(std::string_view archive_bytes, const fs::path& destination) {
  if (auto refused = check_archive(archive_bytes)) return unexpected(*refused);
  std::error_code error;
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
