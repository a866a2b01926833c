// A pull-reader walk over WordprocessingML. The reader never touches the network, expands
// no entity, loads no DTD, and a document type declaration is refused.

#include "files/docx/walk.hpp"

#include <algorithm>
#include <climits>

#include "files/docx/math.hpp"
#include "files/docx/part_walk.hpp"
#include "files/docx/xml.hpp"
#include "files/unicode_text.hpp"

namespace ardel::files {
namespace {

enum class PartOutcome { read, broken, document_type };

// Feeds the part's nodes to the walk; an element the walk skips is passed over whole. The
// walk ends once its text is full.
PartOutcome walk_part(xmlTextReader* reader, PartWalk& walk, TextBudget& budget) {
  int step = xmlTextReaderRead(reader);
  while (step == 1 && !walk.full()) {
    switch (xmlTextReaderNodeType(reader)) {
      case XML_READER_TYPE_ELEMENT: {
        const std::string_view name = node_name(reader);
        if (xmlTextReaderIsEmptyElement(reader) == 1) {
          walk.empty(reader, name);
          break;
        }
        const PartWalk::Next next = walk.start(reader, name);
        if (next == PartWalk::Next::skip) {
          step = xmlTextReaderNext(reader);
          continue;
        }
        if (next == PartWalk::Next::read_math) {
          const bool display = name == "m:oMathPara";
          const std::optional<std::string> equation = linear_math(reader, budget);
          if (!equation) return PartOutcome::broken;
          walk.math(*equation, display);
          break;
        }
        break;
      }
      case XML_READER_TYPE_END_ELEMENT:
        walk.end(node_name(reader));
        break;
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        walk.text(xmlTextReaderConstValue(reader));
        break;
      case XML_READER_TYPE_DOCUMENT_TYPE:
        return PartOutcome::document_type;
      default:
        break;
    }
    step = xmlTextReaderRead(reader);
  }
  return step < 0 ? PartOutcome::broken : PartOutcome::read;
}

// The notes of a footnotes or endnotes part, one line each after its number: first those
// the body refers to, in its order, then any others in the part's order.
std::string notes_text(std::string_view xml, PartKind kind, const ParagraphStyles& styles, ListNumbers& lists,
                       NoteNumbers& footnotes, NoteNumbers& endnotes, TextBudget& budget) {
  if (xml.empty() || xml.size() > static_cast<std::size_t>(INT_MAX)) return {};
  ReaderError error;
  const Reader reader = open_part_reader(xml, error);
  if (!reader) return {};
  PartWalk walk(kind, styles, lists, footnotes, endnotes, budget);
  if (walk_part(reader.get(), walk, budget) == PartOutcome::document_type) return {};
  NoteNumbers& numbers = kind == PartKind::endnotes ? endnotes : footnotes;
  std::vector<std::pair<int, const Note*>> ordered;
  ordered.reserve(walk.notes().size());
  for (const Note& note : walk.notes()) {
    if (numbers.find(note.id) != 0) ordered.emplace_back(numbers.find(note.id), &note);
  }
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const Note& note : walk.notes()) {
    if (numbers.find(note.id) == 0) ordered.emplace_back(numbers.number_of(note.id), &note);
  }
  std::string out;
  for (const auto& [number, note] : ordered) {
    // The note's text was taken from the budget as it was walked; its label and line end now.
    const std::string label = "[" + note_label(kind, number) + "] ";
    if (!budget.take(label.size() + 1)) break;
    out += label + note->text + "\n";
  }
  return out;
}

// Why the body could not be read, in the student's words where the reader's would not do.
std::string reader_failure(const ReaderError& error, PartEnd end) {
  if (is_depth_error(error)) return "its content is nested too deeply";
  if (is_text_length_error(error)) return "a run of text in it is too long";
  if (error.seen) return error.message;
  if (end == PartEnd::cut)
    return "no text in the first " + std::to_string(kMaxDocxPartBytes >> 20) + " MB of the document body";
  return "the document body is not well-formed XML";
}

// A text whose walk spent the budget was cut there.
DocumentText budget_cut(DocumentText text, const TextBudget& budget) {
  text.truncated = text.truncated || budget.spent();
  return text;
}

}  // namespace

Expected<DocumentText, std::string> walk_document(const DocxParts& parts) {
  // The definitions first, each part let go once read; then the body, then the notes.
  const ParagraphStyles styles = ParagraphStyles::read(parts.styles());
  ListNumbers lists = ListNumbers::read(parts.numbering());
  TextBudget budget;
  NoteNumbers footnotes;
  NoteNumbers endnotes;
  std::string text;
  {
    auto body_part = parts.body();
    if (!body_part) return unexpected(std::move(body_part.error()));
    const std::string_view xml = body_part->xml;
    if (xml.size() > static_cast<std::size_t>(INT_MAX))
      return unexpected(std::string("Couldn't read this .docx: the document body is too large"));
    ReaderError error;
    const Reader reader = open_part_reader(xml, error);
    if (!reader) return unexpected(std::string("Couldn't read this .docx: out of memory"));
    PartWalk body(PartKind::body, styles, lists, footnotes, endnotes, budget);
    const PartOutcome outcome = walk_part(reader.get(), body, budget);
    if (outcome == PartOutcome::document_type)
      return unexpected(std::string("Couldn't read this .docx: document type declarations are not allowed"));
    // A body cut at the size limit breaks off where it was cut: what was read before stands,
    // unless nothing was.
    const bool cut_short = outcome == PartOutcome::broken && body_part->end == PartEnd::cut;
    if (outcome == PartOutcome::broken && (!cut_short || count_alphanumeric(body.output()) == 0)) {
      // The reader parses ahead of the nodes it hands out, so where a bad reference stood is
      // not known here; a reference that cannot be decoded is reported as itself.
      if (is_reference_error(error.code)) return unexpected(error.message);
      return unexpected("Couldn't read this .docx: " + reader_failure(error, body_part->end));
    }
    text = body.output();
    if (body.full()) return budget_cut(normalize_document_text(text), budget);
  }
  for (const auto& [part, kind] :
       {std::pair{&parts.footnotes, PartKind::footnotes}, std::pair{&parts.endnotes, PartKind::endnotes}}) {
    const std::string notes = notes_text((*part)(), kind, styles, lists, footnotes, endnotes, budget);
    if (!notes.empty() && budget.take(2)) text += "\n\n" + notes;
  }
  return budget_cut(normalize_document_text(text), budget);
}

}  // namespace ardel::files
