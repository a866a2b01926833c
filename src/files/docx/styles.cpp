// Reading the styles part for the numbering of paragraph styles and the lists of numbering
// styles; a numbering style may share an id with a paragraph style, and each kind keeps
// its own. A chain of w:basedOn that comes back to a style already seen ends there.

#include "files/docx/styles.hpp"

#include <unordered_set>

#include "files/docx/xml.hpp"

namespace ardel::files {
namespace {

// The styles as the reader meets them; former properties never reach it.
class StylesReader {
 public:
  StylesReader(std::unordered_map<std::string, ParagraphStyles::Style>& styles, std::string& default_id,
               std::unordered_map<std::string, ParagraphStyles::Numbering>& numbering_styles)
      : styles_(styles), default_id_(default_id), numbering_styles_(numbering_styles) {}

  void start(xmlTextReader* reader, std::string_view name, bool empty) {
    if (name == "w:style") {
      style_ = nullptr;
      numbering_ = nullptr;
      const auto type = attribute(reader, "w:type");
      const auto id = attribute(reader, "w:styleId");
      if (id && (!type || *type == "paragraph")) {
        style_ = &styles_[*id];
        numbering_ = &style_->numbering;
        if (default_id_.empty() && is_on(attribute(reader, "w:default"), false)) default_id_ = *id;
      } else if (id && *type == "numbering") {
        numbering_ = &numbering_styles_[*id];
      }
      if (empty) end(name);
    } else if (numbering_ == nullptr) {
      return;
    } else if (name == "w:basedOn" && style_ != nullptr) {
      style_->based_on = attribute(reader, "w:val").value_or("");
    } else if (name == "w:numPr") {
      in_numbering_ = !empty;
    } else if (in_numbering_ && name == "w:numId") {
      numbering_->num_id = int_attribute(reader, "w:val").value_or(0);
    } else if (in_numbering_ && name == "w:ilvl") {
      numbering_->level = int_attribute(reader, "w:val").value_or(0);
    }
  }

  void end(std::string_view name) {
    if (name == "w:style") {
      style_ = nullptr;
      numbering_ = nullptr;
      in_numbering_ = false;
    } else if (name == "w:numPr") {
      in_numbering_ = false;
    }
  }

 private:
  std::unordered_map<std::string, ParagraphStyles::Style>& styles_;
  std::string& default_id_;
  std::unordered_map<std::string, ParagraphStyles::Numbering>& numbering_styles_;
  ParagraphStyles::Style* style_ = nullptr;
  ParagraphStyles::Numbering* numbering_ = nullptr;
  bool in_numbering_ = false;
};

}  // namespace

ParagraphStyles ParagraphStyles::read(std::string_view styles_xml) {
  ParagraphStyles styles;
  if (styles_xml.empty()) return styles;
  StylesReader definitions(styles.styles_, styles.default_id_, styles.numbering_styles_);
  if (!walk_part_elements(styles_xml, definitions)) return {};
  return styles;
}

ParagraphStyles::Numbering ParagraphStyles::numbering_of(const std::string& style_id) const {
  Numbering numbering;
  auto at = styles_.find(style_id);
  if (at == styles_.end()) at = styles_.find(default_id_);
  std::unordered_set<const Style*> seen;
  while (at != styles_.end() && seen.insert(&at->second).second) {
    const Numbering& own = at->second.numbering;
    if (!numbering.num_id) numbering.num_id = own.num_id;
    if (!numbering.level) numbering.level = own.level;
    if (numbering.num_id && numbering.level) break;
    at = styles_.find(at->second.based_on);
  }
  return numbering;
}

std::optional<int> ParagraphStyles::list_of_numbering_style(const std::string& style_id) const {
  const auto at = numbering_styles_.find(style_id);
  if (at == numbering_styles_.end()) return std::nullopt;
  return at->second.num_id;
}

}  // namespace ardel::files
