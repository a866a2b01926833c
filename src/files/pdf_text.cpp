// PDF text through poppler-cpp. Nothing poppler throws may leave this file.

#include <climits>
#include <memory>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include "files/file_bytes.hpp"
#include "files/files.hpp"
#include "files/notes.hpp"
#include "files/unicode_text.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr std::string_view kScannedNote =
    "This PDF has no readable text \u2014 it's probably a scan. Reading scans needs OCR, "
    "which isn't built yet.";
constexpr std::string_view kDamagedNote = "Couldn't read this PDF (it may be damaged or encrypted).";

DocumentText extractor_error(std::string_view description) {
  return document_text_failure(TextStatus::error,
                               "Couldn't read this PDF: " + std::string(description));
}

// The whole document's text as UTF-8, pages joined by line feeds; or the extractor's error.
Expected<std::string, std::string> extract_text(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return unexpected(std::string("the file is too large"));
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document) return unexpected(std::string("the file is damaged or not a PDF"));
  if (document->is_locked()) return unexpected(std::string("the file is protected by a password"));
  std::string text;
  const int pages = document->pages();
  for (int index = 0; index < pages; ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    if (index > 0) text.push_back('\n');
    text.append(utf8.data(), utf8.size());
  }
  return text;
}

}  // namespace

DocumentText pdf_text_from_bytes(std::string_view bytes) {
  Expected<std::string, std::string> text = std::string();
  try {
    text = extract_text(bytes);
  } catch (...) {
    // Whatever escapes the extractor is a damaged document, never the end of the program.
    return document_text_failure(TextStatus::error, std::string(kDamagedNote));
  }
  if (!text) return extractor_error(text.error());
  *text = to_valid_utf8(*text);
  if (files::count_alphanumeric(*text) < kMinPdfTextChars)
    return document_text_failure(TextStatus::scanned, std::string(kScannedNote));
  return normalize_document_text(*text);
}

DocumentText read_pdf_text(const std::filesystem::path& path) {
  auto file = files::read_file_bytes(path, kMaxDocumentFileBytes);
  if (!file) return document_text_failure(TextStatus::error, std::move(file.error()));
  if (file->over_limit)
    return document_text_failure(TextStatus::unsupported, std::string(files::kTooLargeNote));
  return pdf_text_from_bytes(file->bytes);
}

}  // namespace ardel
