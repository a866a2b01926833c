// DOCX text through the reading helper: the Word reader runs there, under the helper's
// memory and time limits, so that no construct of a file can take the program with it.

#include <sys/stat.h>

#include <cerrno>

#include "files/files.hpp"
#include "files/notes.hpp"
#include "files/reading_helper.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr std::string_view kTooComplexNote = "This document is too complex to read";
// The helper writes a normalised text, at most kMaxDocumentTextChars characters of four
// bytes at the most, or a short reason: one that writes more than this is stopped.
constexpr std::size_t kMaxHelperOutputBytes = 4 * kMaxDocumentTextChars + 4096;

}  // namespace

Expected<DocumentText, std::string> read_docx_text(const std::filesystem::path& path,
                                                   const ReadingHelper& helper) {
  auto file = files::open_for_reading(path);
  if (!file) return unexpected(std::move(file.error()));
  struct stat info {};
  if (::fstat(file->get(), &info) != 0) return unexpected(files::system_error_text(errno));
  if (S_ISDIR(info.st_mode)) return unexpected(files::system_error_text(EISDIR));
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxDocumentFileBytes)
    return document_text_failure(TextStatus::unsupported, std::string(files::kTooLargeNote));
  auto run = files::run_reading_helper("docx", file->get(), helper, kMaxHelperOutputBytes);
  if (!run) return unexpected("Couldn't read this .docx: the reader could not start (" + run.error() + ")");
  if (run->exited_with(files::kHelperUnreadable)) return unexpected(to_valid_utf8(run->output));
  const bool cut = run->exited_with(files::kHelperCut);
  // Crashed, out of memory or time, or stopped for writing too much: no text, and not kept
  // as one (an error is read again next time).
  if (!cut && !run->exited_with(files::kHelperRead))
    return document_text_failure(TextStatus::error, std::string(kTooComplexNote));
  // The helper's text is normalised already, and cut when it says so.
  DocumentText text;
  text.text = to_valid_utf8(run->output);
  text.truncated = cut;
  return text;
}

}  // namespace ardel
