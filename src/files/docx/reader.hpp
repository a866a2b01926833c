#pragma once
// The Word reader itself, run by the reading helper (never inside the program, which reads
// Word files through the helper): a DOCX's text out of its bytes in memory. Also the entry
// point of the tests and the fuzzing that drive the reader directly.

#include <string>
#include <string_view>

#include "files/files.hpp"

namespace ardel {

// The text of a DOCX file's bytes, or the failure text for the student.
Expected<DocumentText, std::string> docx_text_from_bytes(std::string_view bytes);

}  // namespace ardel
