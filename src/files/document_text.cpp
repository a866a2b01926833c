// read_document_text: picks the reader by extension after the size check.

#include <algorithm>
#include <array>
#include <cerrno>

#include <sys/stat.h>

#include "files/file_bytes.hpp"
#include "files/files.hpp"
#include "files/notes.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr std::array<std::string_view, 19> kPlainTextExtensions{
    "c",   "h",   "m",   "r",   "md",  "py",   "js",   "ts",   "rs",   "go",
    "txt", "csv", "tex", "cpp", "sql", "java", "json", "html", "ipynb"};

// Indexed by the numeric value of TextStatus in both directions, so the words must stay in the
// enum's order and a new status needs its word here.
constexpr std::array<std::string_view, 4> kStatusWords{"ok", "scanned", "unsupported", "error"};

bool is_plain_text(std::string_view ext) {
  return std::find(kPlainTextExtensions.begin(), kPlainTextExtensions.end(), ext) != kPlainTextExtensions.end();
}

DocumentText too_large() {
  return document_text_failure(TextStatus::unsupported, std::string(files::kTooLargeNote));
}

// The size limit is applied again while reading, since the file may have grown after
// read_document_text looked at its size.
DocumentText read_plain_text(const std::filesystem::path& path) {
  auto file = files::read_file_bytes(path, kMaxDocumentFileBytes);
  if (!file) return document_text_failure(TextStatus::error, std::move(file.error()));
  if (file->over_limit) return too_large();
  const DecodedText decoded = decode_plain_text(file->bytes, TextEnding::Whole, kMaxDocumentTextChars);
  DocumentText result = normalize_document_text(decoded.text);
  // An uncertain decoding still gives its text; only the note tells the reader about the doubt.
  if (decoded.reading == Reading::Unsure) result.note = std::string(kUnsureReadingNote);
  return result;
}

}  // namespace

std::string_view text_status_word(TextStatus status) { return kStatusWords[static_cast<std::size_t>(status)]; }

// A word not in the table reads as error, so an unknown stored status never passes for ok.
TextStatus text_status_from_word(std::string_view word) {
  const auto found = std::find(kStatusWords.begin(), kStatusWords.end(), word);
  if (found == kStatusWords.end()) return TextStatus::error;
  return static_cast<TextStatus>(found - kStatusWords.begin());
}

bool is_read_kind(std::string_view ext) { return is_plain_text(ext) || ext == "pdf" || ext == "docx"; }

DocumentText document_text_failure(TextStatus status, std::string note) {
  DocumentText result;
  result.status = status;
  result.note = std::move(note);
  return result;
}

// The extension is compared exactly, in lower case and without its dot: "pdf" finds its reader,
// while "PDF" or ".pdf" falls through to the last line.
DocumentText read_document_text(const std::filesystem::path& path, std::string_view ext) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return document_text_failure(TextStatus::error, "Can't open: " + files::system_error_text(errno));
  // Checked before any reader opens the file, so an oversized one costs no reading. A file of
  // exactly the limit still passes.
  if (static_cast<std::uint64_t>(info.st_size) > kMaxDocumentFileBytes) return too_large();

  if (is_plain_text(ext)) return read_plain_text(path);
  if (ext == "pdf") return read_pdf_text(path);
  if (ext == "docx") {
    auto docx = read_docx_text(path);
    if (!docx) return document_text_failure(TextStatus::error, std::move(docx.error()));
    return std::move(docx.value());
  }
  if (ext == "doc")
    return document_text_failure(TextStatus::unsupported, "Old .doc files can't be read. Save it as .docx.");
  // The extension comes from a file name and may hold any bytes, so it is made valid UTF-8 before
  // it goes into the note.
  return document_text_failure(TextStatus::unsupported, "." + to_valid_utf8(ext) + " files aren't read yet.");
}

}  // namespace ardel
