// Element names are compared as written, prefix included: only w:, m: and mc: are known.

#include "files/docx/part_walk.hpp"

#include <algorithm>
#include <optional>

#include "files/docx/symbols.hpp"
#include "files/docx/xml.hpp"

namespace ardel::files {
namespace {

void strip_trailing(std::string& text, char c) {
  while (!text.empty() && text.back() == c) text.pop_back();
}

// Notes Word writes for its own layout, which say nothing of the document.
bool is_layout_note(const std::optional<std::string>& type) {
  return type && (*type == "separator" || *type == "continuationSeparator" || *type == "continuationNotice");
}

}  // namespace

int NoteNumbers::number_of(const std::string& id) {
  const auto [at, added] = numbers_.try_emplace(id, static_cast<int>(numbers_.size()) + 1);
  return at->second;
}

int NoteNumbers::find(const std::string& id) const {
  const auto at = numbers_.find(id);
  return at == numbers_.end() ? 0 : at->second;
}

std::string note_label(PartKind kind, int number) {
  return format_number(number, kind == PartKind::endnotes ? "lowerRoman" : "decimal");
}

PartWalk::Next PartWalk::start(xmlTextReader* reader, std::string_view name) {
  // Content a tracked change took out, and formatting as it was before one, are not read:
  // the text is the document with its changes accepted.
  if (is_removed_content(name) || is_former_properties(name)) return Next::skip;
  if (number_pending_ && !in_properties_ && name != "w:pPr") number_paragraph();
  if (name.starts_with("w:")) {
    const std::string_view local = name.substr(2);
    if (local == "p") {
      number_pending_ = true;
      mark_removed_ = false;
      style_id_.clear();
      num_id_.reset();
      list_level_.reset();
    } else if (local == "t") {
      in_text_ = true;
    } else if (local == "r") {
      ++open_runs_;
    } else if (local == "tc") {
      // The cells of a row a tracked change took out are never written.
      if (!rows_.empty() && rows_.back().removed) return Next::skip;
      ++open_cells_;
    } else if (local == "tr") {
      rows_.push_back({out_.size(), false});
    } else if (local == "trPr") {
      in_row_properties_ = true;
    } else if (local == "pPr") {
      in_properties_ = true;
    } else if (local == "numPr") {
      in_numbering_ = in_properties_;
    } else if (local == "rt") {
      if (!reading_start_) reading_start_ = out_.size();
    } else if (local == "txbxContent") {
      // The box's paragraphs stand in a run of the paragraph that anchors it; their own
      // properties are outside any of their runs.
      box_runs_.push_back(open_runs_);
      open_runs_ = 0;
      break_line();
    } else if ((local == "footnote" || local == "endnote") && kind_ != PartKind::body) {
      if (is_layout_note(attribute(reader, "w:type"))) return Next::skip;
      start_note(reader);
    }
  } else if (name.starts_with("m:")) {
    if (name == "m:oMath" || name == "m:oMathPara") return Next::read_math;
  } else if (name == "mc:AlternateContent") {
    alternatives_.push_back(false);
  } else if (name == "mc:Choice" || name == "mc:Fallback") {
    // The first choice is taken, else the fallback; never more than one.
    if (!alternatives_.empty()) {
      if (alternatives_.back()) return Next::skip;
      alternatives_.back() = true;
    }
  }
  return Next::enter;
}

void PartWalk::empty(xmlTextReader* reader, std::string_view name) {
  if (number_pending_ && !in_properties_ && name != "w:pPr") number_paragraph();
  if (!name.starts_with("w:")) {
    if ((name == "mc:Choice" || name == "mc:Fallback") && !alternatives_.empty()) alternatives_.back() = true;
    return;
  }
  const std::string_view local = name.substr(2);
  // A table row a tracked change took out (w:trPr/w:del) is gone with its cells.
  if (in_row_properties_ && is_removed_content(name) && !rows_.empty()) rows_.back().removed = true;
  if (local == "br" || local == "cr") {
    put("\n");
  } else if (open_runs_ == 0) {
    if (in_numbering_ && local == "ilvl") list_level_ = int_attribute(reader, "w:val").value_or(0);
    if (in_numbering_ && local == "numId") num_id_ = int_attribute(reader, "w:val").value_or(0);
    if (in_properties_ && local == "pStyle") style_id_ = attribute(reader, "w:val").value_or("");
    // The paragraph mark's own change (in w:pPr/w:rPr): a mark taken out joins the
    // paragraph to the next.
    if (in_properties_ && is_removed_content(name)) mark_removed_ = true;
  } else if (local == "tab" || local == "ptab") {
    put("\t");
  } else if (local == "noBreakHyphen") {
    put("-");
  } else if (local == "sym") {
    const auto font = attribute(reader, "w:font");
    const auto code = attribute(reader, "w:char");
    if (code) put(symbol_character(font.value_or(""), *code));
  } else if (local == "footnoteReference") {
    reference(reader, PartKind::footnotes);
  } else if (local == "endnoteReference") {
    reference(reader, PartKind::endnotes);
  }
}

void PartWalk::end(std::string_view name) {
  if (!name.starts_with("w:")) {
    if (name == "mc:AlternateContent" && !alternatives_.empty()) alternatives_.pop_back();
    return;
  }
  const std::string_view local = name.substr(2);
  if (local == "t") {
    in_text_ = false;
  } else if (local == "r") {
    if (open_runs_ > 0) --open_runs_;
  } else if (local == "p") {
    if (number_pending_) number_paragraph();
    if (mark_removed_) {
      mark_removed_ = false;
    } else if (pending_break_) {
      pending_break_ = false;
      break_line();
    } else {
      put_separator(paragraph_break());
    }
  } else if (local == "tc") {
    const bool nested = open_cells_ > 1;
    if (open_cells_ > 0) --open_cells_;
    pending_break_ = false;
    strip_trailing(out_, ' ');
    put_separator(nested ? ' ' : '\t');
  } else if (local == "trPr") {
    in_row_properties_ = false;
  } else if (local == "tr") {
    pending_break_ = false;
    const Row row = rows_.empty() ? Row{} : rows_.back();
    if (!rows_.empty()) rows_.pop_back();
    if (row.removed) {
      out_.resize(std::min(row.start, out_.size()));
      return;
    }
    if (open_cells_ > 0) {
      // A row of a table inside a cell stays in the outer row's line.
      strip_trailing(out_, ' ');
      put_separator(' ');
    } else {
      strip_trailing(out_, '\t');
      put_separator(in_note_ ? ' ' : '\n');
    }
  } else if (local == "pPr") {
    in_properties_ = false;
    in_numbering_ = false;
    if (number_pending_) number_paragraph();
  } else if (local == "rt") {
    if (reading_start_) {
      reading_ = out_.substr(*reading_start_);
      out_.resize(*reading_start_);
      reading_start_.reset();
    }
  } else if (local == "ruby") {
    // The reading follows its base text, in parentheses; it was counted and taken from the
    // budget where it was first written, so only the parentheses are.
    const std::size_t first = reading_.find_first_not_of(" \t\n");
    if (first != std::string::npos && budget_.take(2)) {
      const std::size_t last = reading_.find_last_not_of(" \t\n");
      out_ += "(" + reading_.substr(first, last - first + 1) + ")";
      visible_chars_ += 2;
    }
    reading_.clear();
  } else if (local == "numPr") {
    in_numbering_ = false;
  } else if (local == "txbxContent") {
    if (!box_runs_.empty()) {
      open_runs_ = box_runs_.back();
      box_runs_.pop_back();
    }
    pending_break_ = true;
  } else if ((local == "footnote" || local == "endnote") && in_note_) {
    end_note();
  }
}

void PartWalk::put(std::string_view text) {
  if (pending_break_) {
    pending_break_ = false;
    break_line();
  }
  const std::string_view kept = budget_.fit(text);
  for (const char c : kept) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte != 0x7F && (byte & 0xC0) != 0x80) ++visible_chars_;
  }
  out_.append(kept);
}

void PartWalk::put_separator(char c) {
  if (budget_.take(1)) out_.push_back(c);
}

// A paragraph's own w:numId (0 for none) and w:ilvl stand over its style's; a level set by
// neither is the one the list links to the style, else the first.
void PartWalk::number_paragraph() {
  number_pending_ = false;
  if (mark_removed_) return;
  const ParagraphStyles::Numbering from_style = styles_.numbering_of(style_id_);
  const int num_id = num_id_.value_or(from_style.num_id.value_or(0));
  if (num_id == 0) return;
  int level = 0;
  if (list_level_) {
    level = *list_level_;
  } else if (from_style.level) {
    level = *from_style.level;
  } else {
    level = lists_.level_of_style(num_id, style_id_).value_or(0);
  }
  const std::string label = lists_.next_label(num_id, level);
  if (!label.empty()) put(label + " ");
}

void PartWalk::math(const std::string& text, bool display) {
  const char line_break = paragraph_break();
  std::string lines = text;
  for (char& c : lines) {
    if (c == '\n') c = line_break;
  }
  if (display) break_line();
  put(lines);
  if (display) pending_break_ = true;
}

void PartWalk::break_line() {
  if (out_.empty()) return;
  const char line_break = paragraph_break();
  const char last = out_.back();
  if (last == '\n' || last == line_break || (line_break == ' ' && last == '\t')) return;
  put_separator(line_break);
}

void PartWalk::start_note(xmlTextReader* reader) {
  in_note_ = true;
  note_id_ = attribute(reader, "w:id").value_or("");
  note_start_ = out_.size();
}

void PartWalk::end_note() {
  in_note_ = false;
  if (!budget_.take(TextBudget::kRecordBytes + note_id_.size())) return;
  pending_break_ = false;
  std::string text = out_.substr(note_start_);
  out_.resize(note_start_);
  const std::size_t first = text.find_first_not_of(" \t\n");
  notes_.push_back({std::move(note_id_), first == std::string::npos ? std::string() : text.substr(first)});
}

void PartWalk::reference(xmlTextReader* reader, PartKind kind) {
  const auto id = attribute(reader, "w:id");
  if (!id) return;
  NoteNumbers& numbers = kind == PartKind::endnotes ? endnotes_ : footnotes_;
  if (numbers.find(*id) == 0 && !budget_.take(TextBudget::kRecordBytes + id->size())) return;
  put("[" + note_label(kind, numbers.number_of(*id)) + "]");
}

}  // namespace ardel::files
