// PDF text through the helper program ardel-pdf-text (poppler in a process of its own,
// under a memory and a time limit); its raw text is shaped here like every other text.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "files/child_process.hpp"
#include "files/file_bytes.hpp"
#include "files/files.hpp"
#include "files/notes.hpp"
#include "files/unicode_text.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr std::string_view kHelperName = "ardel-pdf-text";
constexpr std::string_view kScannedNote =
    "This PDF has no readable text \u2014 it's probably a scan. Reading scans needs OCR, "
    "which isn't built yet.";
constexpr std::string_view kDamagedNote = "Couldn't read this PDF (it may be damaged or encrypted).";
constexpr std::string_view kNotAPdf = "the file is damaged or not a PDF";
// The helper's exit status when it names why the document cannot be read.
constexpr int kHelperUnreadable = 3;
// Far more raw text than the cut keeps (the helper stops soon after it): a helper that
// writes this much is stopped.
constexpr std::size_t kMaxHelperOutputBytes = 64u << 20;

DocumentText extractor_error(std::string_view description) {
  return document_text_failure(TextStatus::error, "Couldn't read this PDF: " + std::string(description));
}

DocumentText damaged() { return document_text_failure(TextStatus::error, std::string(kDamagedNote)); }

std::string whole_seconds_after(std::chrono::milliseconds limit) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(limit).count() + 1);
}

// The helper's text of the PDF on `input`, shaped; its failure as the student's note.
DocumentText text_from_helper(int input, const PdfReader& reader) {
  auto run =
      files::run_child(reader.program,
                       {std::to_string(reader.memory_bytes), whole_seconds_after(reader.time_limit),
                        std::to_string(std::clamp<std::size_t>(reader.text_chars, 1, kMaxDocumentTextChars))},
                       input, kMaxHelperOutputBytes, reader.time_limit);
  if (!run) return extractor_error("the PDF reader could not start (" + run.error() + ")");
  if (run->exited_with(kHelperUnreadable)) return extractor_error(to_valid_utf8(run->output));
  // Crashed, out of memory or time, or stopped for writing too much: no text.
  if (!run->exited_with(0)) return damaged();
  std::string text = to_valid_utf8(run->output);
  if (files::count_alphanumeric(text) < kMinPdfTextChars)
    return document_text_failure(TextStatus::scanned, std::string(kScannedNote));
  return normalize_document_text(text);
}

std::filesystem::path helper_beside_program() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(".") : self.parent_path()) / kHelperName;
}

}  // namespace

PdfReader default_pdf_reader() {
  static const std::filesystem::path program = helper_beside_program();
  return PdfReader{program};
}

DocumentText pdf_text_from_bytes(std::string_view bytes, const PdfReader& reader) {
  // The bytes reach the helper as a file in memory, read like any file.
  files::FileDescriptor memory(::memfd_create("ardel-pdf", MFD_CLOEXEC));
  if (!memory.valid()) return extractor_error(files::system_error_text(errno));
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t wrote = ::write(memory.get(), rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return extractor_error(files::system_error_text(errno));
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  if (::lseek(memory.get(), 0, SEEK_SET) != 0) return extractor_error(files::system_error_text(errno));
  return text_from_helper(memory.get(), reader);
}

DocumentText read_pdf_text(const std::filesystem::path& path, const PdfReader& reader) {
  auto file = files::open_for_reading(path);
  if (!file) return document_text_failure(TextStatus::error, std::move(file.error()));
  struct stat info {};
  if (::fstat(file->get(), &info) != 0)
    return document_text_failure(TextStatus::error, files::system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return extractor_error(kNotAPdf);
  if (static_cast<std::uint64_t>(info.st_size) > kMaxDocumentFileBytes)
    return document_text_failure(TextStatus::unsupported, std::string(files::kTooLargeNote));
  return text_from_helper(file->get(), reader);
}

}  // namespace ardel
