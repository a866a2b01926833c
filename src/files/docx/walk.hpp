#pragma once
// The walk over a DOCX's WordprocessingML parts that turns the document's runs, paragraphs,
// tables, text boxes, equations, list numbers and notes into text.

#include <string>
#include <string_view>

#include "files/files.hpp"

namespace ardel::files {

// Whether the part was cut at the size limit; the walk then ends quietly where the XML
// breaks off.
enum class PartEnd { whole, cut };

// The parts of a DOCX the walk reads: the main document part, and the styles, list
// definitions, footnotes and endnotes when the archive has them (empty when it has not). A
// fault in one of the others loses only what follows it there.
struct DocxParts {
  std::string_view body;
  PartEnd body_end = PartEnd::whole;
  std::string_view styles;
  std::string_view numbering;
  std::string_view footnotes;
  std::string_view endnotes;
};

// The normalised text of the document (the body, then its footnotes, then its endnotes,
// each note on its own line after its number), or the failure text for the student.
Expected<DocumentText, std::string> walk_document(const DocxParts& parts);

}  // namespace ardel::files
