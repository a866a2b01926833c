// The PDF reader of the helper: poppler over the mapped bytes, page by page.

#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include "files/files.hpp"
#include "files/reader_helper/helper.hpp"

namespace ardel::reader_helper {
namespace {

// Counts what the reader's cut depends on, in a way that never counts more than the reader
// would: characters that are surely not white space, and ASCII letters and digits.
class TextMeasure {
 public:
  void add(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[at]);
      if (lead < 0x80) {
        ++at;
        if (lead > ' ' && lead != 0x7F) ++visible_;
        if ((lead >= '0' && lead <= '9') || ((lead | 0x20) >= 'a' && (lead | 0x20) <= 'z')) ++ascii_alphanumeric_;
        continue;
      }
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length == 1 || at + length > utf8.size()) {
        ++at;  // not a whole character: counted as nothing
        continue;
      }
      char32_t code = lead & (0xFF >> (length + 1));
      for (std::size_t next = 1; next < length; ++next)
        code = (code << 6) | (static_cast<unsigned char>(utf8[at + next]) & 0x3F);
      at += length;
      if (!white_space(code)) ++visible_;
    }
  }
  // The reader's text would be cut at `cut` characters and would not count as a scan,
  // whatever follows.
  bool past_cut(std::size_t cut) const { return visible_ > cut && ascii_alphanumeric_ >= ardel::kMinPdfTextChars; }

 private:
  // White space beyond ASCII (the Unicode White_Space property).
  static bool white_space(char32_t code) {
    return code == 0x85 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
           code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
  }

  std::size_t visible_ = 0;
  std::size_t ascii_alphanumeric_ = 0;
};

}  // namespace

int read_pdf(std::string_view bytes, std::size_t cut) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    return write_out("the file is too large") ? kUnreadable : kFailed;
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document) return write_out("the file is damaged or not a PDF") ? kUnreadable : kFailed;
  if (document->is_locked()) return write_out("the file is protected by a password") ? kUnreadable : kFailed;
  TextMeasure measure;
  const int pages = document->pages();
  for (int index = 0; index < pages && !measure.past_cut(cut); ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    const std::string_view text(utf8.data(), utf8.size());
    if (index > 0 && !write_out("\n")) return kFailed;
    if (!write_out(text)) return kFailed;
    measure.add(text);
  }
  return kRead;
}

}  // namespace ardel::reader_helper
