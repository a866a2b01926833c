// DOCX text: the main document part out of the ZIP archive, with the styles, the list
// definitions and the notes when there are, each bounded and read out when the walk comes
// to it.

#include <algorithm>
#include <memory>

#include <zip.h>

#include "files/docx/reader.hpp"
#include "files/docx/walk.hpp"
#include "files/unicode_text.hpp"

namespace ardel {
namespace {

constexpr const char* kMainPartName = "word/document.xml";
constexpr const char* kStylesPartName = "word/styles.xml";
constexpr const char* kNumberingPartName = "word/numbering.xml";
constexpr const char* kFootnotesPartName = "word/footnotes.xml";
constexpr const char* kEndnotesPartName = "word/endnotes.xml";
constexpr std::string_view kNotADocx = "Not a valid .docx file.";
constexpr std::string_view kNoBody = "Not a valid .docx file (no document body).";
constexpr std::string_view kNotUtf8 = "The document body is not valid UTF-8 text.";

struct ArchiveDeleter {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDeleter>;

struct SourceDeleter {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceDeleter>;

struct EntryDeleter {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Entry = std::unique_ptr<zip_file_t, EntryDeleter>;

// The archive over bytes that outlive it, or nothing when they are not a ZIP archive.
Archive open_archive(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  Source source(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error));
  Archive archive;
  if (source) {
    archive.reset(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    if (archive) static_cast<void>(source.release());  // the archive owns its source from here
  }
  zip_error_fini(&error);
  return archive;
}

// At most kMaxDocxPartBytes of the entry; one byte more tells whether it was cut.
Expected<files::PartXml, std::string> read_part(zip_t* archive, const char* name, zip_file_t* entry) {
  files::PartXml part;
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat(archive, name, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0)
    part.xml.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(info.size, kMaxDocxPartBytes + 1)));
  constexpr std::size_t kChunk = 1 << 20;
  while (part.xml.size() <= kMaxDocxPartBytes) {
    const std::size_t want = std::min(kChunk, kMaxDocxPartBytes + 1 - part.xml.size());
    const std::size_t old_size = part.xml.size();
    part.xml.resize(old_size + want);
    const zip_int64_t got = zip_fread(entry, part.xml.data() + old_size, want);
    if (got < 0)
      return unexpected("Couldn't read this .docx: the file is damaged (" + std::string(zip_file_strerror(entry)) +
                        ")");
    part.xml.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  if (part.xml.size() > kMaxDocxPartBytes) {
    // A character split by the cut is dropped with the rest.
    part.xml.resize(files::whole_utf8_prefix(std::string_view(part.xml).substr(0, kMaxDocxPartBytes)));
    part.end = files::PartEnd::cut;
  }
  if (!files::is_valid_utf8(part.xml)) return unexpected(std::string(kNotUtf8));
  return part;
}

// One of the parts beside the body, or nothing when it is missing or cannot be read: the
// body's text stands without it.
std::string read_side_part(zip_t* archive, const char* name) {
  const Entry entry(zip_fopen(archive, name, 0));
  if (!entry) return {};
  auto part = read_part(archive, name, entry.get());
  return part ? std::move(part->xml) : std::string();
}

}  // namespace

Expected<DocumentText, std::string> docx_text_from_bytes(std::string_view bytes) {
  const Archive archive = open_archive(bytes);
  if (!archive) return unexpected(std::string(kNotADocx));
  if (zip_name_locate(archive.get(), kMainPartName, 0) < 0) return unexpected(std::string(kNoBody));
  zip_t* const zip = archive.get();
  const auto side_part = [zip](const char* name) { return [zip, name] { return read_side_part(zip, name); }; };
  return files::walk_document({.styles = side_part(kStylesPartName),
                               .numbering = side_part(kNumberingPartName),
                               .body = [zip]() -> Expected<files::PartXml, std::string> {
                                 const Entry entry(zip_fopen(zip, kMainPartName, 0));
                                 if (!entry) return unexpected(std::string(kNoBody));
                                 return read_part(zip, kMainPartName, entry.get());
                               },
                               .footnotes = side_part(kFootnotesPartName),
                               .endnotes = side_part(kEndnotesPartName)});
}

}  // namespace ardel
