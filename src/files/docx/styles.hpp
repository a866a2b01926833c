#pragma once
// The styles of a DOCX (its styles part), as far as list numbering goes: the list and level
// each paragraph style sets in its w:pPr/w:numPr and the style it is based on, and the
// list each numbering (list) style stands for.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ardel::files {

class ParagraphStyles {
 public:
  // The styles of a styles part; what the part holds up to a fault in its XML is kept, and
  // an empty part defines none.
  static ParagraphStyles read(std::string_view styles_xml);

  // What a style gives its paragraphs: the list instance (0 for none) and the level, each
  // from the nearest style of its w:basedOn chain that sets it; unset when none does.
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
  std::unordered_map<std::string, Style> styles_;
  std::string default_id_;
  std::unordered_map<std::string, Numbering> numbering_styles_;
};

}  // namespace ardel::files
