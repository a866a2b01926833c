#pragma once
// Release archives (gzip-compressed tar) read from memory, and the check every entry passes
// before anything is written.

#include <archive.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ardel::update {

struct ArchiveReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveReadDeleter>;

// A reader over the bytes, or none when libarchive cannot start on them.
ArchiveReader open_archive_reader(std::string_view bytes);

// Why the archive may not be unpacked: an entry that is absolute, climbs out with "..", is
// neither file, folder nor link, or links out of the folder; too many entries; a damaged or
// empty archive. None when every entry passes.
std::optional<std::string> check_archive(std::string_view bytes);

}  // namespace ardel::update
