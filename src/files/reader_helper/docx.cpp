// The Word reader of the helper: the walk over the archive's parts, its text written once
// it is whole or has spent the walk's budget.

#include "files/docx/reader.hpp"
#include "files/reader_helper/helper.hpp"

namespace ardel::reader_helper {

int read_docx(std::string_view bytes) {
  const auto text = docx_text_from_bytes(bytes);
  if (!text) return write_out(text.error()) ? kUnreadable : kFailed;
  if (!write_out(text->text)) return kFailed;
  return text->truncated ? kCut : kRead;
}

}  // namespace ardel::reader_helper
