#pragma once
// The walk over a DOCX's WordprocessingML parts that turns the document's runs, paragraphs,
// tables, text boxes, equations, list numbers and notes into text.

#include <functional>
#include <string>
#include <string_view>

#include "files/files.hpp"

namespace ardel::files {

// Whether the part was cut at the size limit; the walk then ends quietly where the XML
// breaks off.
enum class PartEnd { whole, cut };

// One part's XML as it came out of the archive.
struct PartXml {
  std::string xml;
  PartEnd end = PartEnd::whole;
};

// The parts of a DOCX the walk reads, each asked for when its turn comes and let go once
// read, so that no more than one is held at a time: the styles, the list definitions, the
// main document part (or why it cannot be read), the footnotes and the endnotes (empty
// when the archive has none). A fault in one of the others loses only what follows it there.
struct DocxParts {
  std::function<std::string()> styles;
  std::function<std::string()> numbering;
  std::function<Expected<PartXml, std::string>()> body;
  std::function<std::string()> footnotes;
  std::function<std::string()> endnotes;
};

// The normalised text of the document (the body, then its footnotes, then its endnotes,
// each note on its own line after its number), or the failure text for the student. All
// the parts' walks share one TextBudget; a text that spent it is `truncated`.
Expected<DocumentText, std::string> walk_document(const DocxParts& parts);

}  // namespace ardel::files
