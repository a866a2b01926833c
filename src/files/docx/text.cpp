// DOCX text: the main document part out of the ZIP archive, with the styles, the list
// definitions and the notes when there are, each found by the package's relationships,
// bounded and read out when the walk comes to it.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <zip.h>

#include "files/docx/package.hpp"
#include "files/docx/reader.hpp"
#include "files/docx/walk.hpp"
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

// An archive entry read out as the walk asks for it: at most kMaxDocxPartBytes of it (one
// byte more tells whether it was cut; a character split by the cut is dropped with the
// rest), each piece checked to be UTF-8, a character split between two pieces carried over.
class EntryInput final : public files::PartInput {
 public:
  EntryInput(Entry entry, std::string not_utf8) : entry_(std::move(entry)), not_utf8_(std::move(not_utf8)) {}

  int read(char* buffer, int size) override {
    if (failure_ || size <= 0) return -1;
    const auto room = static_cast<std::size_t>(size);
    std::size_t filled = std::min(carried_.size(), room);
    std::memcpy(buffer, carried_.data(), filled);
    carried_.erase(0, filled);
    bool ended = false;
    for (;;) {
      const std::string_view piece(buffer, filled);
      const std::size_t whole = files::whole_utf8_prefix(piece);
      if (!files::is_valid_utf8(piece.substr(0, whole))) return fail(not_utf8_);
      if (ended || whole > 0 || filled == room) {
        // A character split at the end comes whole with the next piece; at the entry's end
        // it is no character, and at the cut it goes with the rest.
        if (whole < filled && !ended) carried_.insert(0, piece.substr(whole));
        if (whole < filled && ended && end_ == files::PartEnd::whole) return fail(not_utf8_);
        return static_cast<int>(whole);
      }
      const std::size_t want = std::min(room - filled, kMaxDocxPartBytes - read_);
      const zip_int64_t got = want == 0 ? 0 : zip_fread(entry_.get(), buffer + filled, want);
      if (got < 0)
        return fail("Couldn't read this .docx: the file is damaged (" +
                    std::string(zip_file_strerror(entry_.get())) + ")");
      read_ += static_cast<std::size_t>(got);
      filled += static_cast<std::size_t>(got);
      ended = got == 0;
      if (ended && want == 0 && past_cap()) end_ = files::PartEnd::cut;
    }
  }

 private:
  int fail(std::string why) {
    failure_ = std::move(why);
    return -1;
  }
  // Whether the entry goes on past the cap.
  bool past_cap() {
    char byte = 0;
    return zip_fread(entry_.get(), &byte, 1) > 0;
  }

  Entry entry_;
  std::string not_utf8_;
  std::size_t read_ = 0;
  std::string carried_;
};

// The entry with this ZIP entry name, or nothing when the archive has none that opens; part
// names that differ only in the case of their ASCII letters are the same part.
std::unique_ptr<files::PartInput> open_entry(zip_t* archive, const std::string& name, std::string_view not_utf8) {
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return nullptr;
  Entry entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!entry) return nullptr;
  return std::make_unique<EntryInput>(std::move(entry), std::string(not_utf8));
}

// The relationships of the package (`source` "") or of one of its parts.
std::vector<files::Relationship> relationships_of(zip_t* archive, std::string_view source) {
  const std::unique_ptr<files::PartInput> part =
      open_entry(archive, files::relationships_part_of(source), "not UTF-8");
  return files::read_relationships(part.get());
}

}  // namespace

Expected<DocumentText, std::string> docx_text_from_bytes(std::string_view bytes) {
  const Archive archive = open_archive(bytes);
  if (!archive) return unexpected(std::string(kNotADocx));
  zip_t* const zip = archive.get();
  // The package's office document relationship names the main document part; the format
  // knows no other way to it.
  const std::optional<std::string> body_name =
      files::related_part(relationships_of(zip, ""), "", "officeDocument");
  if (!body_name) return unexpected(std::string(kNoBody));
  std::unique_ptr<files::PartInput> body = open_entry(zip, *body_name, kNotUtf8);
  if (!body) return unexpected(std::string(kNoBody));
  // The parts beside the body, by their names resolved now: the relationships are not kept
  // through the walk.
  std::array<std::optional<std::string>, 4> names;
  {
    const std::vector<files::Relationship> related = relationships_of(zip, *body_name);
    constexpr std::array<std::string_view, 4> kKinds{"styles", "numbering", "footnotes", "endnotes"};
    for (std::size_t i = 0; i < kKinds.size(); ++i) names[i] = files::related_part(related, *body_name, kKinds[i]);
  }
  const auto side_part = [zip](std::optional<std::string> name) -> files::PartOpener {
    if (!name) return [] { return std::unique_ptr<files::PartInput>(); };
    return [zip, name = std::move(*name)] { return open_entry(zip, name, "not UTF-8"); };
  };
  return files::walk_document({.styles = side_part(std::move(names[0])),
                               .numbering = side_part(std::move(names[1])),
                               .body = [&body] { return std::move(body); },
                               .footnotes = side_part(std::move(names[2])),
                               .endnotes = side_part(std::move(names[3]))});
}

}  // namespace ardel
