#pragma once
//! Document text: plain text, PDF and DOCX files read into one normalised text shape, the
//! content fingerprint that tells whether texts changed, and the course text cache.
//!
//! The readers keep no state and take no lock; they may run on any thread. They never fail
//! as operations: every problem comes back as a `DocumentText` with a status and a note.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/expected.hpp"

namespace ardel {

struct File;
namespace db {
class Connection;
class Database;
}  // namespace db

//! Largest file read at all; a larger one is `unsupported`.
inline constexpr std::uint64_t kMaxDocumentFileBytes = 62'914'560;
//! Largest part of the main document part of a DOCX that is read; the rest is ignored.
inline constexpr std::size_t kMaxDocxPartBytes = 41'943'040;
//! Longest normalised text, in characters (Unicode scalar values).
inline constexpr std::size_t kMaxDocumentTextChars = 120'000;
//! Fewer letters and digits than this in a PDF's text means it is a scan.
inline constexpr std::size_t kMinPdfTextChars = 40;

//! The outcome of a read; the numbering and the words are stored, so they never change.
enum class TextStatus { ok = 0, scanned = 1, unsupported = 2, error = 3 };

//! "ok", "scanned", "unsupported" or "error".
std::string_view text_status_word(TextStatus status);
//! The status of a stored word; any word but the four known ones is `error`.
TextStatus text_status_from_word(std::string_view word);

//! The result of every document read.
struct DocumentText {
  TextStatus status = TextStatus::ok;
  std::string text;        //!< normalised; empty unless `status` is ok
  bool truncated = false;  //!< the text was cut at kMaxDocumentTextChars
  //! for the student when `status` is not ok; with ok, only for a plain text whose
  //! characters may be read wrongly
  std::optional<std::string> note;

  friend bool operator==(const DocumentText&, const DocumentText&) = default;
};

//! A result with the given status, an empty text and the note.
DocumentText document_text_failure(TextStatus status, std::string note);

//! Whether files with the extension `ext` (lower case, without the dot) are of a kind
//! read_document_text reads: plain text, "pdf", "docx". A result other than ok for one of
//! them means the file could not be read; for any other kind it is not read at all.
bool is_read_kind(std::string_view ext);

//! Reads the file at `path` by its extension `ext` (without the dot, already lower-cased
//! by the caller; compared byte for byte): plain text, "pdf", "docx"; everything else is
//! `unsupported` with a note. Never fails.
DocumentText read_document_text(const std::filesystem::path& path, std::string_view ext);

//! The address space and the processor time the reading helper gets for one document.
inline constexpr std::uint64_t kReaderMemoryBytes = 1ull << 30;
inline constexpr std::chrono::milliseconds kReaderTimeLimit{15'000};

//! PDF and DOCX text are read by a helper program of ours, one short-lived process per
//! document (poppler and the Word reader run nowhere else): this one, under these limits.
//! A helper that crashes, runs out of either or cannot start gives an `error` result with a
//! note, never a stuck or ended program.
struct ReadingHelper {
  std::filesystem::path program;  //!< ardel-read-text
  std::uint64_t memory_bytes = kReaderMemoryBytes;
  std::chrono::milliseconds time_limit = kReaderTimeLimit;
  //! The characters of a PDF's text wanted (at most kMaxDocumentTextChars): pages after the
  //! one at which the text surely passes them are not read, so the text is whole up to them.
  std::size_t text_chars = kMaxDocumentTextChars;
};

//! The helper beside the running program, with the limits above.
ReadingHelper default_reading_helper();

//! The text of a PDF file; `scanned` when it has too few letters and digits to be text.
DocumentText read_pdf_text(const std::filesystem::path& path,
                           const ReadingHelper& helper = default_reading_helper());

//! The text of a DOCX file, or the failure text for the student; a document whose reading
//! passes the helper's limits is an `error` with the note "This document is too complex to
//! read".
Expected<DocumentText, std::string> read_docx_text(const std::filesystem::path& path,
                                                   const ReadingHelper& helper = default_reading_helper());

//! The PDF reader over bytes already in memory (the file reader's second half).
DocumentText pdf_text_from_bytes(std::string_view bytes, const ReadingHelper& helper = default_reading_helper());

//! Whether a byte string is a file's whole content or was cut at a read limit.
enum class TextEnding { Whole, Cut };

//! The note of a plain text read with a doubt, wherever the text is shown or sent.
inline constexpr std::string_view kUnsureReadingNote =
    "This file's characters may be read wrongly: save it as UTF-8";

//! Whether a text's encoding was told on strong evidence, or guessed (or decoded with many
//! U+FFFD) so that its characters may be wrong.
enum class Reading { Sure, Unsure };

//! A plain-text file's bytes decoded, and the encoding they were read in (ICU's name).
struct DecodedText {
  std::string text;
  std::string encoding;
  Reading reading = Reading::Sure;
};

//! Every character of the text, with no limit.
inline constexpr std::size_t kWholeText = static_cast<std::size_t>(-1);

//! A plain-text file's bytes as UTF-8, in one decision by the evidence of the whole file: by
//! a byte-order mark (a UTF-8 mark stays, the others go); as UTF-16 or UTF-32 by where their
//! NULs are; else in the reading that looks best, on a fair sample of the file, of UTF-8,
//! uchardet's guess (Latin-1 read as Windows-1252) and Windows-1252, sure only on strong
//! evidence. Seven-bit text with escapes (ISO-2022, HZ) is read as uchardet says. Each byte
//! or sequence that cannot be decoded, and each NUL, becomes U+FFFD, but a single stray byte
//! in UTF-8 that Windows-1252 has a character for is that character; with `TextEnding::Cut`
//! a character cut in two at the end counts for nothing in the choice. Decoding stops once
//! the text holds more than `keep_chars` characters that normalize_document_text keeps.
DecodedText decode_plain_text(std::string_view bytes, TextEnding ending = TextEnding::Whole,
                              std::size_t keep_chars = kWholeText);

//! The text of decode_plain_text alone.
std::string decode_text_bytes(std::string_view bytes, TextEnding ending = TextEnding::Whole);

//! Ends lines at line feeds, carriage return line feeds and lone carriage returns; drops
//! the control characters U+0001 to U+001F but tab, line feed and form feed; removes
//! trailing white space of every line and runs of blank lines, trims the whole text and
//! cuts it at kMaxDocumentTextChars. White space is the Unicode White_Space property.
//! Status ok, no note.
DocumentText normalize_document_text(std::string_view raw);

//! SipHash-1-3 (zero key) of the texts, each followed by one 0xFF byte, as 16 lower-case
//! hexadecimal digits. Stored in the database: it must never change.
std::string content_fingerprint(std::span<const std::string> texts);
std::string content_fingerprint(std::span<const std::string_view> texts);

//! Finds a catalogued file below its course folder: the canonical path, or the message for
//! the student. The course text cache is handed the catalogue's resolver.
using CourseFileResolver = Expected<std::string, std::string> (*)(const std::string& course_folder,
                                                                  const std::string& rel_path);

//! The text of one catalogued course file (its `rel_path`, `ext` and `modified` are used):
//! served from the `text_cache` table while the file's catalogue `modified` time is the one
//! the text was read at (no disk access at all), otherwise resolved with `resolve`, read and
//! stored. A failed read (status error) is not kept, so it is tried again next time; a
//! served text of the full kMaxDocumentTextChars characters counts as truncated. It takes
//! the database lock only for the lookup and the store, and reads the file without it: the
//! caller must not hold it. Never fails.
DocumentText cached_file_text(db::Database& database, std::int64_t course_id, const std::string& course_folder,
                              const File& file, CourseFileResolver resolve);

//! The steps of cached_file_text, for a caller that does its own locking: the cached text
//! (caller holds the lock; none on a miss), the file's own text (no lock held), and the
//! store (caller holds the lock; an error result is not kept).
std::optional<DocumentText> cached_text(db::Connection& connection, std::int64_t course_id, const File& file);
DocumentText read_course_file_text(const std::string& course_folder, const File& file, CourseFileResolver resolve);
void store_cached_text(db::Connection& connection, std::int64_t course_id, const File& file,
                       const DocumentText& result);

}  // namespace ardel
