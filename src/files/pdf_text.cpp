// PDF text through the reading helper (poppler in a process of its own, under a memory and
// a time limit); its raw text is shaped here like every other text.

#include <sys/stat.h>

#include <cerrno>

#include "files/files.hpp"
#include "files/notes.hpp"
#include "files/reading_helper.hpp"
#include "files/unicode_text.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr std::string_view kScannedNote =
    "This PDF has no readable text \u2014 it's probably a scan. Reading scans needs OCR, "
    "which isn't built yet.";
constexpr std::string_view kDamagedNote = "Couldn't read this PDF (it may be damaged or encrypted).";
constexpr std::string_view kNotAPdf = "the file is damaged or not a PDF";
// Far more raw text than the cut keeps (the helper stops soon after it): a helper that
// writes this much is stopped.
constexpr std::size_t kMaxHelperOutputBytes = 64u << 20;

DocumentText extractor_error(std::string_view description) {
  return document_text_failure(TextStatus::error, "Couldn't read this PDF: " + std::string(description));
}

DocumentText damaged() { return document_text_failure(TextStatus::error, std::string(kDamagedNote)); }

// The helper's text of the PDF on `input`, shaped; its failure as the student's note.
DocumentText text_from_helper(int input, const ReadingHelper& helper) {
  auto run = files::run_reading_helper("pdf", input, helper, kMaxHelperOutputBytes);
  if (!run) return extractor_error("the PDF reader could not start (" + run.error() + ")");
  if (run->exited_with(files::kHelperUnreadable)) return extractor_error(to_valid_utf8(run->output));
  // Crashed, out of memory or time, or stopped for writing too much: no text.
  if (!run->exited_with(files::kHelperRead)) return damaged();
  std::string text = to_valid_utf8(run->output);
  if (files::count_alphanumeric(text) < kMinPdfTextChars)
    return document_text_failure(TextStatus::scanned, std::string(kScannedNote));
  return normalize_document_text(text);
}

}  // namespace

DocumentText pdf_text_from_bytes(std::string_view bytes, const ReadingHelper& helper) {
  // The bytes reach the helper as a file in memory, read like any file.
  auto memory = files::memory_file(bytes);
  if (!memory) return extractor_error(memory.error());
  return text_from_helper(memory->get(), helper);
}

DocumentText read_pdf_text(const std::filesystem::path& path, const ReadingHelper& helper) {
  auto file = files::open_for_reading(path);
  if (!file) return document_text_failure(TextStatus::error, std::move(file.error()));
  struct stat info {};
  if (::fstat(file->get(), &info) != 0)
    return document_text_failure(TextStatus::error, files::system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return extractor_error(kNotAPdf);
  if (static_cast<std::uint64_t>(info.st_size) > kMaxDocumentFileBytes)
    return document_text_failure(TextStatus::unsupported, std::string(files::kTooLargeNote));
  return text_from_helper(file->get(), helper);
}

}  // namespace ardel
