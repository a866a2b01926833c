// Reading word/styles.xml for the numbering of paragraph styles. Only paragraph styles
// count (a numbering style may share an id with one); a chain of w:basedOn that comes back
// to a style already seen ends there.

#include "files/docx/styles.hpp"

#include <unordered_set>

#include "files/docx/xml.hpp"

namespace ardel::files {
namespace {

bool is_set(const std::optional<std::string>& value) {
  return value && *value != "0" && *value != "false" && *value != "off";
}

// The styles as the reader meets them.
class StylesReader {
 public:
  StylesReader(std::unordered_map<std::string, ParagraphStyles::Style>& styles, std::string& default_id)
      : styles_(styles), default_id_(default_id) {}

  void start(xmlTextReader* reader, std::string_view name, bool empty) {
    if (name == "w:style") {
      style_ = nullptr;
      const auto type = attribute(reader, "w:type");
      const auto id = attribute(reader, "w:styleId");
      if (id && (!type || *type == "paragraph")) {
        style_ = &styles_[*id];
        if (default_id_.empty() && is_set(attribute(reader, "w:default"))) default_id_ = *id;
      }
      if (empty) style_ = nullptr;
    } else if (style_ == nullptr) {
      return;
    } else if (name == "w:basedOn") {
      style_->based_on = attribute(reader, "w:val").value_or("");
    } else if (name == "w:pPrChange") {
      if (!empty) ++changes_open_;
    } else if (name == "w:numPr") {
      in_numbering_ = changes_open_ == 0 && !empty;
    } else if (in_numbering_ && name == "w:numId") {
      style_->numbering.num_id = int_attribute(reader, "w:val").value_or(0);
    } else if (in_numbering_ && name == "w:ilvl") {
      style_->numbering.level = int_attribute(reader, "w:val").value_or(0);
    }
  }

  void end(std::string_view name) {
    if (name == "w:style") {
      style_ = nullptr;
      changes_open_ = 0;
      in_numbering_ = false;
    } else if (name == "w:pPrChange") {
      if (changes_open_ > 0) --changes_open_;
    } else if (name == "w:numPr") {
      in_numbering_ = false;
    }
  }

 private:
  std::unordered_map<std::string, ParagraphStyles::Style>& styles_;
  std::string& default_id_;
  ParagraphStyles::Style* style_ = nullptr;
  int changes_open_ = 0;
  bool in_numbering_ = false;
};

}  // namespace

ParagraphStyles ParagraphStyles::read(std::string_view styles_xml) {
  ParagraphStyles styles;
  if (styles_xml.empty()) return styles;
  StylesReader definitions(styles.styles_, styles.default_id_);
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

}  // namespace ardel::files
