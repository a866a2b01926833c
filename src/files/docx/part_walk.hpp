#pragma once
// The state of the walk over one WordprocessingML part (the document body, or the footnotes
// or endnotes): the text so far and what is open around the reader's position.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <libxml/xmlreader.h>

#include "files/docx/numbering.hpp"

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
  PartWalk(PartKind kind, ListNumbers& lists, NoteNumbers& footnotes, NoteNumbers& endnotes)
      : kind_(kind), lists_(lists), footnotes_(footnotes), endnotes_(endnotes) {}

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
  // The notes of a footnotes or endnotes part, in the part's order.
  const std::vector<Note>& notes() const { return notes_; }

 private:
  // What separates paragraphs here: a line feed, or a space inside a table cell or a note.
  char paragraph_break() const { return open_cells_ > 0 || in_note_ ? ' ' : '\n'; }
  void break_line();
  void put(std::string_view text) {
    if (pending_break_) {
      pending_break_ = false;
      break_line();
    }
    out_.append(text);
  }
  void start_note(xmlTextReader* reader);
  void end_note();
  void reference(xmlTextReader* reader, PartKind kind);

  PartKind kind_;
  ListNumbers& lists_;
  NoteNumbers& footnotes_;
  NoteNumbers& endnotes_;
  std::string out_;
  bool in_text_ = false;
  int open_cells_ = 0;
  int open_runs_ = 0;
  // The runs open around each open text box.
  std::vector<int> box_runs_;
  // After a text box or a display equation, what follows starts a new line.
  bool pending_break_ = false;
  // Per open mc:AlternateContent: whether one of its choices has been taken.
  std::vector<bool> alternatives_;
  // The paragraph's list membership, from its w:numPr (not one inside a w:pPrChange).
  int changes_open_ = 0;
  bool in_numbering_ = false;
  int num_id_ = 0;
  int list_level_ = 0;
  bool in_note_ = false;
  std::size_t note_start_ = 0;
  std::string note_id_;
  std::vector<Note> notes_;
};

}  // namespace ardel::files
