// Reading the styles part for the numbering of paragraph styles and the lists of numbering
// styles; a numbering style may share an id with a paragraph style, and each kind keeps
// its own. Every paragraph style's numbering is resolved once, in one pass over the
// w:basedOn chains, so that no chain is walked per paragraph.

#include "files/docx/styles.hpp"

#include <cstdint>

#include "files/docx/xml.hpp"

namespace ardel::files {
namespace {

constexpr std::size_t kNoStyle = SIZE_MAX;

// The styles as the reader meets them, the paragraph styles numbered in their order;
// former properties never reach it.
class StylesReader {
 public:
  StylesReader(std::unordered_map<std::string, std::size_t>& index, std::vector<ParagraphStyles::Style>& styles,
               std::string& default_id,
               std::unordered_map<std::string, ParagraphStyles::Numbering>& numbering_styles)
      : index_(index), styles_(styles), default_id_(default_id), numbering_styles_(numbering_styles) {}

  void start(xmlTextReader* reader, std::string_view name, bool empty) {
    if (name == "w:style") {
      style_ = nullptr;
      numbering_ = nullptr;
      const auto type = attribute(reader, "w:type");
      const auto id = attribute(reader, "w:styleId");
      if (id && (!type || *type == "paragraph")) {
        const auto [at, added] = index_.try_emplace(*id, styles_.size());
        if (added) styles_.emplace_back();
        style_ = &styles_[at->second];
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

  // Once it holds kMaxStyles styles of either kind, and the last of them is read.
  bool done() const {
    return styles_.size() + numbering_styles_.size() == ParagraphStyles::kMaxStyles && numbering_ == nullptr;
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
  std::unordered_map<std::string, std::size_t>& index_;
  std::vector<ParagraphStyles::Style>& styles_;
  std::string& default_id_;
  std::unordered_map<std::string, ParagraphStyles::Numbering>& numbering_styles_;
  ParagraphStyles::Style* style_ = nullptr;
  ParagraphStyles::Numbering* numbering_ = nullptr;
  bool in_numbering_ = false;
};

using Numbering = ParagraphStyles::Numbering;

// A style's own value of a field, else the one it inherits.
void inherit(Numbering& into, const Numbering& own, const Numbering* inherited) {
  into = own;
  if (inherited == nullptr) return;
  if (!into.num_id) into.num_id = inherited->num_id;
  if (!into.level) into.level = inherited->level;
}

// The numbering of the styles of a cycle, each based on the next (the last on the first):
// each field from the first member at or after it, round the cycle, that sets it.
void resolve_cycle(const std::vector<std::size_t>& cycle, const std::vector<ParagraphStyles::Style>& styles,
                   std::vector<Numbering>& resolved) {
  const std::size_t size = cycle.size();
  for (auto field : {&Numbering::num_id, &Numbering::level}) {
    std::size_t setter = 0;
    while (setter < size && !(styles[cycle[setter]].numbering.*field)) ++setter;
    if (setter == size) continue;
    std::optional<int> value;
    for (std::size_t step = 0; step < size; ++step) {
      const std::size_t at = (setter + size - step) % size;
      const std::optional<int>& own = styles[cycle[at]].numbering.*field;
      if (own) value = own;
      resolved[cycle[at]].*field = value;
    }
  }
}

// Every style's numbering, each chain followed once.
std::vector<Numbering> resolve(const std::vector<ParagraphStyles::Style>& styles,
                               const std::unordered_map<std::string, std::size_t>& index) {
  const std::size_t count = styles.size();
  std::vector<std::size_t> parent(count, kNoStyle);
  for (std::size_t style = 0; style < count; ++style) {
    const auto at = index.find(styles[style].based_on);
    if (at != index.end()) parent[style] = at->second;
  }
  enum class State : std::uint8_t { unseen, on_path, resolved };
  std::vector<State> state(count, State::unseen);
  std::vector<Numbering> resolved(count);
  std::vector<std::size_t> path;
  std::vector<std::size_t> cycle;
  for (std::size_t start = 0; start < count; ++start) {
    if (state[start] != State::unseen) continue;
    path.clear();
    std::size_t at = start;
    for (; at != kNoStyle && state[at] == State::unseen; at = parent[at]) {
      state[at] = State::on_path;
      path.push_back(at);
    }
    std::size_t open_end = path.size();
    if (at != kNoStyle && state[at] == State::on_path) {
      // The path came back to itself: from `at` on it is a cycle.
      open_end = 0;
      while (path[open_end] != at) ++open_end;
      cycle.assign(path.begin() + static_cast<std::ptrdiff_t>(open_end), path.end());
      resolve_cycle(cycle, styles, resolved);
    }
    for (std::size_t step = open_end; step-- > 0;) {
      const std::size_t style = path[step];
      inherit(resolved[style], styles[style].numbering,
              parent[style] == kNoStyle ? nullptr : &resolved[parent[style]]);
    }
    for (const std::size_t style : path) state[style] = State::resolved;
  }
  return resolved;
}

}  // namespace

ParagraphStyles ParagraphStyles::read(PartInput* part) {
  ParagraphStyles styles;
  if (part == nullptr) return styles;
  std::vector<Style> definitions;
  std::string default_id;
  StylesReader reader(styles.index_, definitions, default_id, styles.numbering_styles_);
  if (!walk_part_elements(*part, reader)) return {};
  styles.resolved_ = resolve(definitions, styles.index_);
  const auto default_at = styles.index_.find(default_id);
  if (!default_id.empty() && default_at != styles.index_.end()) styles.default_ = default_at->second;
  return styles;
}

ParagraphStyles::Numbering ParagraphStyles::numbering_of(const std::string& style_id) const {
  const auto at = index_.find(style_id);
  if (at != index_.end()) return resolved_[at->second];
  return default_ ? resolved_[*default_] : Numbering{};
}

std::optional<int> ParagraphStyles::list_of_numbering_style(const std::string& style_id) const {
  const auto at = numbering_styles_.find(style_id);
  if (at == numbering_styles_.end()) return std::nullopt;
  return at->second.num_id;
}

}  // namespace ardel::files
