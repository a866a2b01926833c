// DOCX text: the main document part out of the ZIP archive, with the list definitions and
// the notes when there are, each bounded, then walked.

#include <algorithm>
#include <memory>

#include <zip.h>

#include "files/docx/walk.hpp"
#include "files/file_bytes.hpp"
#include "files/files.hpp"
#include "files/notes.hpp"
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

struct PartBytes {
  std::string bytes;
  files::PartEnd end = files::PartEnd::whole;
};

// At most kMaxDocxPartBytes of the entry; one byte more tells whether it was cut.
Expected<PartBytes, std::string> read_part(zip_t* archive, const char* name, zip_file_t* entry) {
  PartBytes part;
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat(archive, name, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0)
    part.bytes.reserve(static_cast<std::size_t>(std::min<zip_uint64_t>(info.size, kMaxDocxPartBytes + 1)));
  constexpr std::size_t kChunk = 1 << 20;
  while (part.bytes.size() <= kMaxDocxPartBytes) {
    const std::size_t want = std::min(kChunk, kMaxDocxPartBytes + 1 - part.bytes.size());
    const std::size_t old_size = part.bytes.size();
    part.bytes.resize(old_size + want);
    const zip_int64_t got = zip_fread(entry, part.bytes.data() + old_size, want);
    if (got < 0)
      return unexpected("Couldn't read this .docx: the file is damaged (" + std::string(zip_file_strerror(entry)) +
                        ")");
    part.bytes.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  if (part.bytes.size() > kMaxDocxPartBytes) {
    // A character split by the cut is dropped with the rest.
    part.bytes.resize(files::whole_utf8_prefix(std::string_view(part.bytes).substr(0, kMaxDocxPartBytes)));
    part.end = files::PartEnd::cut;
  }
  if (!files::is_valid_utf8(part.bytes)) return unexpected(std::string(kNotUtf8));
  return part;
}

// One of the parts beside the body, or nothing when it is missing or cannot be read: the
// body's text stands without it.
std::string read_side_part(zip_t* archive, const char* name) {
  const Entry entry(zip_fopen(archive, name, 0));
  if (!entry) return {};
  auto part = read_part(archive, name, entry.get());
  return part ? std::move(part->bytes) : std::string();
}

}  // namespace

Expected<DocumentText, std::string> docx_text_from_bytes(std::string_view bytes) {
  const Archive archive = open_archive(bytes);
  if (!archive) return unexpected(std::string(kNotADocx));
  const Entry entry(zip_fopen(archive.get(), kMainPartName, 0));
  if (!entry) return unexpected(std::string(kNoBody));
  auto part = read_part(archive.get(), kMainPartName, entry.get());
  if (!part) return unexpected(std::move(part.error()));
  const std::string styles = read_side_part(archive.get(), kStylesPartName);
  const std::string numbering = read_side_part(archive.get(), kNumberingPartName);
  const std::string footnotes = read_side_part(archive.get(), kFootnotesPartName);
  const std::string endnotes = read_side_part(archive.get(), kEndnotesPartName);
  return files::walk_document({.body = part->bytes,
                               .body_end = part->end,
                               .styles = styles,
                               .numbering = numbering,
                               .footnotes = footnotes,
                               .endnotes = endnotes});
}

Expected<DocumentText, std::string> read_docx_text(const std::filesystem::path& path) {
  auto file = files::read_file_bytes(path, kMaxDocumentFileBytes);
  if (!file) return unexpected(std::move(file.error()));
  if (file->over_limit) return document_text_failure(TextStatus::unsupported, std::string(files::kTooLargeNote));
  return docx_text_from_bytes(file->bytes);
}

}  // namespace ardel
