#pragma once
// The state of the walk over one WordprocessingML part (the document body, or the footnotes
// or endnotes): the text so far and what is open around the reader's position.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <libxml/xmlreader.h>

#include "files/docx/budget.hpp"
#include "files/docx/numbering.hpp"
#include "files/docx/styles.hpp"
#include "files/files.hpp"

namespace ardel::files {

enum class PartKind { body, footnotes, endnotes };

// Notes numbered in the order the body refers to them.
class NoteNumbers {
 public:
  // The number of the note, given the next one the first time it is asked for.
  int number_of(const std::string& id);
  // The number of a note the body referred to, or 0.
  int find(const std::string& id) const;

 private:
  std::unordered_map<std::string, int> numbers_;
};

// A note's number as written at its reference and before its text: "1" for footnotes,
// "i" for endnotes, as Word numbers them by default.
std::string note_label(PartKind kind, int number);

struct Note {
  std::string id;
  std::string text;
};

class PartWalk {
 public:
  // Everything the walk writes or keeps is taken from `budget`, which the walks of all the
  // document's parts share.
  PartWalk(PartKind kind, const ParagraphStyles& styles, ListNumbers& lists, NoteNumbers& footnotes,
           NoteNumbers& endnotes, TextBudget& budget)
      : kind_(kind), styles_(styles), lists_(lists), footnotes_(footnotes), endnotes_(endnotes), budget_(budget) {}

  // What the loop does with an element that has content.
  enum class Next { enter, skip, read_math };

  Next start(xmlTextReader* reader, std::string_view name);
  void empty(xmlTextReader* reader, std::string_view name);
  void end(std::string_view name);
  void text(const xmlChar* value) {
    if (in_text_ && value != nullptr) put(reinterpret_cast<const char*>(value));
  }
  // An equation's linear text; a display equation stands on a line of its own.
  void math(const std::string& text, bool display);

  const std::string& output() const { return out_; }
  // Whether the text has more visible characters than a document text keeps, or the budget
  // is spent: what follows could only be cut off.
  bool full() const { return visible_chars_ > kMaxDocumentTextChars || budget_.spent(); }
  // The notes of a footnotes or endnotes part, in the part's order.
  const std::vector<Note>& notes() const { return notes_; }

 private:
  // What separates paragraphs here: a line feed, or a space inside a table cell or a note.
  char paragraph_break() const { return open_cells_ > 0 || in_note_ ? ' ' : '\n'; }
  void break_line();
  void put(std::string_view text);
  // Writes what separates paragraphs, cells and rows.
  void put_separator(char c);
  // The paragraph's list number, once what sets it has been read.
  void number_paragraph();
  void start_note(xmlTextReader* reader);
  void end_note();
  void reference(xmlTextReader* reader, PartKind kind);

  PartKind kind_;
  const ParagraphStyles& styles_;
  ListNumbers& lists_;
  NoteNumbers& footnotes_;
  NoteNumbers& endnotes_;
  TextBudget& budget_;
  std::string out_;
  bool in_text_ = false;
  int open_cells_ = 0;
  int open_runs_ = 0;
  // Each open table row: where it began in the output, and whether a tracked change took
  // it out.
  struct Row {
    std::size_t start = 0;
    bool removed = false;
  };
  std::vector<Row> rows_;
  bool in_row_properties_ = false;
  // The runs open around each open text box.
  std::vector<int> box_runs_;
  // After a text box or a display equation, what follows starts a new line.
  bool pending_break_ = false;
  // Per open mc:AlternateContent: whether one of its choices has been taken.
  std::vector<bool> alternatives_;
  // The paragraph's style and list membership, from its w:pPr; its number is put before its
  // first content. A paragraph whose mark a tracked change took out has no number and no
  // break of its own: it is one with the next.
  bool in_properties_ = false;
  bool mark_removed_ = false;
  bool in_numbering_ = false;
  bool number_pending_ = false;
  std::string style_id_;
  std::optional<int> num_id_;
  std::optional<int> list_level_;
  // Inside a ruby's w:rt, where its reading began in the output; the reading is taken out
  // and put after the base text.
  std::optional<std::size_t> reading_start_;
  std::string reading_;
  // Characters of the output that are neither ASCII white space nor controls.
  std::size_t visible_chars_ = 0;
  bool in_note_ = false;
  std::size_t note_start_ = 0;
  std::string note_id_;
  std::vector<Note> notes_;
};

}  // namespace ardel::files
