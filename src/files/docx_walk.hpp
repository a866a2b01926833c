#pragma once
// The walk over a DOCX main document part that turns its runs, paragraphs and tables into
// text.

#include <string>
#include <string_view>

#include "files/files.hpp"

namespace ardel::files {

// Whether the part was cut at the size limit; the walk then ends quietly where the XML
// breaks off.
enum class PartEnd { whole, cut };

// The normalised text of the part (UTF-8 XML), or the failure text for the student.
Expected<DocumentText, std::string> walk_document_part(std::string_view xml, PartEnd end);

}  // namespace ardel::files
