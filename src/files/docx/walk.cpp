// A pull-reader walk over WordprocessingML. The reader never touches the network, expands
// no entity, loads no DTD, and a document type declaration is refused.

#include "files/docx/walk.hpp"

#include <algorithm>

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
          const std::optional<Equation> equation = linear_math(reader, budget);
          if (!equation) return PartOutcome::broken;
          walk.math(equation->text, display);
          if (equation->cut) budget.spend();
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
// Sets `full` when they hold as many visible characters as a text keeps.
std::string notes_text(PartInput* part, PartKind kind, const ParagraphStyles& styles, ListNumbers& lists,
                       NoteNumbers& footnotes, NoteNumbers& endnotes, TextBudget& budget, bool& full) {
  if (part == nullptr) return {};
  ReaderError error;
  const Reader reader = open_part_reader(*part, error);
  if (!reader) return {};
  PartWalk walk(kind, styles, lists, footnotes, endnotes, budget);
  if (walk_part(reader.get(), walk, budget) == PartOutcome::document_type || part->failure()) return {};
  full = walk.full();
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
  // The definitions first; then the body, then the notes, each read only as far as walked.
  const ParagraphStyles styles = ParagraphStyles::read(parts.styles().get());
  ListNumbers lists = ListNumbers::read(parts.numbering().get(), styles);
  TextBudget budget;
  NoteNumbers footnotes;
  NoteNumbers endnotes;
  std::string text;
  {
    const std::unique_ptr<PartInput> part = parts.body();
    ReaderError error;
    const Reader reader = open_part_reader(*part, error);
    if (!reader) return unexpected(std::string("Couldn't read this .docx: out of memory"));
    PartWalk body(PartKind::body, styles, lists, footnotes, endnotes, budget);
    const PartOutcome outcome = walk_part(reader.get(), body, budget);
    if (part->failure()) return unexpected(*part->failure());
    if (outcome == PartOutcome::document_type)
      return unexpected(std::string("Couldn't read this .docx: document type declarations are not allowed"));
    // A body cut at the size limit breaks off where it was cut: what was read before stands,
    // unless nothing was.
    const bool cut_short = outcome == PartOutcome::broken && part->end() == PartEnd::cut;
    if (outcome == PartOutcome::broken && (!cut_short || count_alphanumeric(body.output()) == 0)) {
      // The reader parses ahead of the nodes it hands out, so where a bad reference stood is
      // not known here; a reference that cannot be decoded is reported as itself.
      if (is_reference_error(error.code)) return unexpected(error.message);
      return unexpected("Couldn't read this .docx: " + reader_failure(error, part->end()));
    }
    text = body.output();
    if (body.full()) return budget_cut(normalize_document_text(text), budget);
  }
  bool full = false;
  for (const auto& [opener, kind] :
       {std::pair{&parts.footnotes, PartKind::footnotes}, std::pair{&parts.endnotes, PartKind::endnotes}}) {
    if (full || budget.spent()) break;  // what follows could only be cut off
    const std::string notes =
        notes_text((*opener)().get(), kind, styles, lists, footnotes, endnotes, budget, full);
    if (!notes.empty() && budget.take(2)) text += "\n\n" + notes;
  }
  return budget_cut(normalize_document_text(text), budget);
}

}  // namespace ardel::files
