#pragma once
// The walk over a DOCX's WordprocessingML parts that turns the document's runs, paragraphs,
// tables, text boxes, equations, list numbers and notes into text.

#include <functional>
#include <memory>
#include <string>

#include "files/docx/part_input.hpp"
#include "files/files.hpp"

namespace ardel::files {

// The parts of a DOCX the walk reads, each opened when its turn comes and read only as far
// as the walk goes: the styles, the list definitions, the main document part, the footnotes
// and the endnotes (nothing when the archive has none). A fault in one of the others loses
// what it defines, never the body.
using PartOpener = std::function<std::unique_ptr<PartInput>()>;
struct DocxParts {
  PartOpener styles;
  PartOpener numbering;
  PartOpener body;
  PartOpener footnotes;
  PartOpener endnotes;
};

// The normalised text of the document (the body, then its footnotes, then its endnotes,
// each note on its own line after its number), or the failure text for the student. All
// the parts' walks share one TextBudget; a text that spent it is `truncated`.
Expected<DocumentText, std::string> walk_document(const DocxParts& parts);

}  // namespace ardel::files
