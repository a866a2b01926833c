// DOCX text: the main document part out of the ZIP archive, with the styles, the list
// definitions and the notes when there are, each found by the package's relationships and
// bounded, then walked.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <zip.h>

#include "files/docx/package.hpp"
#include "files/docx/walk.hpp"
#include "files/file_bytes.hpp"
#include "files/files.hpp"
#include "files/notes.hpp"
#include "files/unicode_text.hpp"

namespace ardel {
namespace {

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
Expected<PartBytes, std::string> read_part(zip_t* archive, zip_uint64_t index, zip_file_t* entry) {
  PartBytes part;
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_stat_index(archive, index, 0, &info) == 0 && (info.valid & ZIP_STAT_SIZE) != 0)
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

// The part with this ZIP entry name; part names that differ only in the case of their
// ASCII letters are the same part. Nothing when the archive has no such entry.
std::optional<Expected<PartBytes, std::string>> read_named_part(zip_t* archive, const std::string& name) {
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  const auto at = static_cast<zip_uint64_t>(index);
  const Entry entry(zip_fopen_index(archive, at, 0));
  if (!entry) return std::nullopt;
  return read_part(archive, at, entry.get());
}

// One of the parts beside the body, or nothing when it is missing or cannot be read: the
// body's text stands without it.
std::string read_side_part(zip_t* archive, const std::optional<std::string>& name) {
  if (!name) return {};
  auto part = read_named_part(archive, *name);
  return part && *part ? std::move((*part)->bytes) : std::string();
}

// The relationships of the package (`source` "") or of one of its parts.
std::vector<files::Relationship> relationships_of(zip_t* archive, const std::string& source) {
  return files::read_relationships(read_side_part(archive, files::relationships_part_of(source)));
}

}  // namespace

Expected<DocumentText, std::string> docx_text_from_bytes(std::string_view bytes) {
  const Archive archive = open_archive(bytes);
  if (!archive) return unexpected(std::string(kNotADocx));
  // The package's office document relationship names the main document part; the format
  // knows no other way to it.
  const std::optional<std::string> body_name =
      files::related_part(relationships_of(archive.get(), ""), "", "officeDocument");
  if (!body_name) return unexpected(std::string(kNoBody));
  auto part = read_named_part(archive.get(), *body_name);
  if (!part) return unexpected(std::string(kNoBody));
  if (!*part) return unexpected(std::move(part->error()));
  const std::vector<files::Relationship> related = relationships_of(archive.get(), *body_name);
  const auto side_part = [&](std::string_view kind) {
    return read_side_part(archive.get(), files::related_part(related, *body_name, kind));
  };
  const std::string styles = side_part("styles");
  const std::string numbering = side_part("numbering");
  const std::string footnotes = side_part("footnotes");
  const std::string endnotes = side_part("endnotes");
  return files::walk_document({.body = (*part)->bytes,
                               .body_end = (*part)->end,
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
