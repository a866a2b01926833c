#pragma once
// The styles of a DOCX (its styles part), as far as list numbering goes: the list and level
// each paragraph style sets in its w:pPr/w:numPr and the style it is based on, and the
// list each numbering (list) style stands for.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/docx/part_input.hpp"

namespace ardel::files {

class ParagraphStyles {
 public:
  // Styles (paragraph and numbering styles together) past this many in a part are not read.
  static constexpr std::size_t kMaxStyles = 65'536;

  // The styles of a styles part; what the part holds up to a fault in its XML is kept, and
  // no part (nullptr) defines none. Each style's numbering is resolved here, once.
  static ParagraphStyles read(PartInput* part);

  // What a style gives its paragraphs: the list instance (0 for none) and the level, each
  // from the nearest style of its w:basedOn chain that sets it (a chain that comes back to
  // a style already on it ends there); unset when none does.
  struct Numbering {
    std::optional<int> num_id;
    std::optional<int> level;
  };
  // For `style_id`, or the default paragraph style when it is empty or not defined.
  Numbering numbering_of(const std::string& style_id) const;

  // The list instance of the numbering style `style_id`, as its own w:numPr sets it.
  std::optional<int> list_of_numbering_style(const std::string& style_id) const;

  struct Style {
    std::string based_on;
    Numbering numbering;
  };

 private:
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<Numbering> resolved_;
  std::optional<std::size_t> default_;
  std::unordered_map<std::string, Numbering> numbering_styles_;
};

}  // namespace ardel::files
