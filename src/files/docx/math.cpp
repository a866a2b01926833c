// Names are compared as written, prefix included, as in the rest of the walk. Each open
// element keeps what its own form needs of its children's text; a closed element's text
// goes to the one around it.

#include "files/docx/math.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "files/docx/xml.hpp"

namespace ardel::files {
namespace {

bool is_single_character(std::string_view text) {
  if (text.empty()) return false;
  std::size_t at = 1;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at == text.size();
}

bool is_word(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
    if (!alnum) return false;
  }
  return true;
}

// Whether the text is one parenthesised group already, as "(x+1)".
bool is_group(std::string_view text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0 && i + 1 < text.size()) return false;
  }
  return depth == 0;
}

// An operand as it can stand beside an operator without changing what it means.
std::string operand(std::string text) {
  if (is_word(text) || is_single_character(text) || is_group(text)) return text;
  return "(" + text + ")";
}

// Elements whose text is built from named children rather than all of them in order.
bool is_composed(std::string_view name) {
  static constexpr std::string_view kComposed[] = {"f",     "sSup", "sSub", "sSubSup",  "sPre",   "rad",
                                                   "d",     "nary", "func", "limLow",   "limUpp", "acc",
                                                   "eqArr", "m",    "mr",   "oMathPara"};
  for (const std::string_view composed : kComposed) {
    if (name == composed) return true;
  }
  return false;
}

// The property holders and their items the text depends on; no others are kept.
bool is_kept_holder(std::string_view name) { return name == "dPr" || name == "naryPr" || name == "accPr"; }
bool is_kept_item(std::string_view name) {
  return name == "begChr" || name == "sepChr" || name == "endChr" || name == "chr";
}

// One open element.
struct Element {
  std::string local;  // the name after its prefix
  bool math = false;  // m:
  bool word = false;  // w:
  bool properties = false;
  bool removed = false;  // content a tracked change took out
  bool composed = false;
  // A w:t or m:t: its own text; else the text of all its children in order.
  std::string text;
  // The bytes of text it took in, its own and its children's.
  std::size_t taken = 0;
  // A composed element's children: the m: child's name (empty for others) and its text.
  std::vector<std::pair<std::string, std::string>> children;
  // An m:...Pr child's items: the item's name and its m:val ("" without one); and each
  // first property holder of a composed element, by name.
  std::vector<std::pair<std::string, std::string>> items;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> holders;

  bool is_text() const { return (math || word) && local == "t"; }

  // The text of the first m: child called `name`.
  std::string child(std::string_view name) {
    for (auto& [child_name, child_text] : children) {
      if (child_name == name) return std::move(child_text);
    }
    return {};
  }

  // The m:val of item `name` of the first holder `holder` (m:begChr of m:dPr, ...), the
  // fallback when either is missing.
  std::string property(std::string_view holder, std::string_view name, std::string_view fallback) const {
    for (const auto& [holder_name, holder_items] : holders) {
      if (holder_name != holder) continue;
      for (const auto& [item_name, value] : holder_items) {
        if (item_name == name) return value;
      }
      break;
    }
    return std::string(fallback);
  }

  std::string scripts() {
    std::string out;
    const std::string sub = child("sub");
    const std::string sup = child("sup");
    if (!sub.empty()) out += "_" + operand(sub);
    if (!sup.empty()) out += "^" + operand(sup);
    return out;
  }

  // The children called `row`, joined by `separator`; a matrix row's cells by ", ". Built
  // no longer than `room`, past which it could not be kept anyway.
  std::string rows(std::string_view row, std::string_view separator, std::size_t room) {
    std::string out;
    bool first = true;
    for (const auto& [child_name, child_text] : children) {
      if (child_name != row) continue;
      if (out.size() > room) break;
      if (!first) out += separator;
      out += child_text;
      first = false;
    }
    return out;
  }

  std::string radical() {
    const std::string degree = child("deg");
    const std::string base = child("e");
    if (degree.empty() || degree == "2") return "\u221a(" + base + ")";
    if (degree == "3") return "\u221b(" + base + ")";
    if (degree == "4") return "\u221c(" + base + ")";
    return "\u221a(" + degree + "&" + base + ")";
  }

  std::string function() {
    const std::string name = child("fName");
    const std::string argument = child("e");
    if (argument.empty() || is_group(argument) || argument.front() == '[') return name + argument;
    return name + (is_word(argument) || is_single_character(argument) ? " " + argument : "(" + argument + ")");
  }

  // The element's text, as it stands inside `parent` (a matrix row inside m:m is its cells);
  // joined rows are built no longer than `room`.
  std::string close(const Element* parent, std::size_t room) {
    if (properties || removed) return {};
    if (!composed) return std::move(text);
    if (local == "f") return operand(child("num")) + "/" + operand(child("den"));
    if (local == "sSup" || local == "sSub" || local == "sSubSup") {
      std::string base = operand(child("e"));
      return base + scripts();
    }
    if (local == "sPre") {
      std::string before = scripts();
      return before + operand(child("e"));
    }
    if (local == "rad") return radical();
    if (local == "d") {
      const std::string begin = property("dPr", "begChr", "(");
      const std::string separator = property("dPr", "sepChr", "|");
      return begin + rows("e", separator, room) + property("dPr", "endChr", ")");
    }
    if (local == "nary") {
      std::string out = property("naryPr", "chr", "\u222b") + scripts();
      return out + " " + child("e");
    }
    if (local == "func") return function();
    if (local == "limLow") {
      std::string base = child("e");
      return base + "_" + operand(child("lim"));
    }
    if (local == "limUpp") {
      std::string base = child("e");
      return base + "^" + operand(child("lim"));
    }
    if (local == "acc") {
      std::string base = child("e");
      return base + property("accPr", "chr", "\u0302");
    }
    if (local == "eqArr") return rows("e", "\n", room);
    if (local == "m") return "[" + rows("mr", "; ", room) + "]";
    if (local == "oMathPara") return rows("oMath", "\n", room);
    // m:mr: its cells in a matrix, else all its children.
    if (parent != nullptr && parent->math && parent->local == "m") return rows("e", ", ", room);
    std::string all;
    for (auto& [child_name, child_text] : children) all += child_text;
    return all;
  }

  // Takes a closed child's text; what it keeps beside the text, in bytes.
  std::size_t take(Element& child_element, std::string child_text) {
    if (child_element.properties && child_element.math && composed) {
      if (!is_kept_holder(child_element.local)) return 0;
      for (const auto& [holder_name, holder_items] : holders) {
        if (holder_name == child_element.local) return 0;
      }
      holders.emplace_back(child_element.local, std::move(child_element.items));
      return TextBudget::kRecordBytes;
    }
    if (is_text()) return 0;
    taken += child_text.size();
    if (!composed) {
      text += child_text;
      return 0;
    }
    children.emplace_back(child_element.math ? child_element.local : std::string(), std::move(child_text));
    return TextBudget::kRecordBytes;
  }
};

Element open_element(xmlTextReader* reader, Element* parent) {
  Element element;
  const std::string_view name = node_name(reader);
  element.math = name.starts_with("m:");
  element.word = name.starts_with("w:");
  element.local = std::string(element.math || element.word ? name.substr(2) : name);
  // Properties (m:rPr, w:rPr, m:fPr, m:ctrlPr, ...) hold no text.
  element.properties = element.local.size() > 2 && element.local.ends_with("Pr");
  element.removed = is_removed_content(name);
  element.composed = element.math && is_composed(element.local);
  // An item of a property holder: its value, the first of each name.
  if (parent != nullptr && parent->properties && parent->math && element.math && is_kept_item(element.local)) {
    bool seen = false;
    for (const auto& [item_name, value] : parent->items) seen = seen || item_name == element.local;
    if (!seen) parent->items.emplace_back(element.local, attribute(reader, "m:val").value_or(""));
  }
  return element;
}

}  // namespace

std::optional<Equation> linear_math(xmlTextReader* reader, const TextBudget& budget) {
  // What the equation adds (its text, the characters of its forms, what it keeps of its
  // parts) is held to what is left of the budget; the text is taken from it where it is put.
  const std::size_t room = budget.left();
  std::size_t used = 0;
  std::vector<Element> open;
  open.push_back(open_element(reader, nullptr));
  const auto close = [&](Element& element, std::size_t rows_room) {
    std::string text = element.close(open.empty() ? nullptr : &open.back(), rows_room);
    if (text.size() > element.taken) used += text.size() - element.taken;
    return text;
  };
  // The open elements closed as they stand, once the room is spent: the text is cut where
  // it is put.
  const auto as_it_stands = [&] {
    for (;;) {
      Element element = std::move(open.back());
      open.pop_back();
      std::string text = close(element, room);
      if (open.empty()) return text;
      open.back().take(element, std::move(text));
    }
  };
  while (xmlTextReaderRead(reader) == 1) {
    switch (xmlTextReaderNodeType(reader)) {
      case XML_READER_TYPE_ELEMENT: {
        Element element = open_element(reader, &open.back());
        if (xmlTextReaderIsEmptyElement(reader) != 1) {
          open.push_back(std::move(element));
          break;
        }
        std::string text = close(element, room - std::min(used, room));
        used += open.back().take(element, std::move(text));
        break;
      }
      case XML_READER_TYPE_END_ELEMENT: {
        Element element = std::move(open.back());
        open.pop_back();
        std::string text = close(element, room - std::min(used, room));
        if (open.empty()) return Equation{std::move(text)};
        used += open.back().take(element, std::move(text));
        break;
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        if (open.back().is_text()) {
          const xmlChar* value = xmlTextReaderConstValue(reader);
          if (value == nullptr) break;
          const std::string_view piece(reinterpret_cast<const char*>(value));
          used += piece.size();
          open.back().text += piece;
          open.back().taken += piece.size();
        }
        break;
      default:
        break;
    }
    if (used > room) return Equation{as_it_stands(), true};
  }
  return std::nullopt;
}

}  // namespace ardel::files
