#pragma once
// List numbers of a DOCX: the list definitions of word/numbering.xml and the counters that
// number the paragraphs of each list in reading order.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "files/docx/part_input.hpp"
#include "files/docx/styles.hpp"

namespace ardel::files {

// A value written in one of WordprocessingML's number formats ("decimal", "lowerLetter",
// "upperRoman", ...); formats not known here, and values they cannot show, are decimal.
std::string format_number(int value, std::string_view format);

class ListNumbers {
 public:
  static constexpr int kLevels = 9;

  // The lists of a numbering part; what the part holds up to a fault in its XML is kept, and
  // no part (nullptr) defines no list. An abstract list that only names a numbering style
  // (w:numStyleLink) is the list that style's own list instance counts in.
  static ListNumbers read(PartInput* part, const ParagraphStyles& styles);

  // The number of the next paragraph of list instance `num_id` at `level` (as "2.b" or "•"),
  // counted; empty when the list or its level is not defined or shows no number.
  std::string next_label(int num_id, int level);

  // The level of list instance `num_id` whose w:pStyle names the style, if one does: the
  // level a paragraph of that style is at when neither it nor its style sets one.
  std::optional<int> level_of_style(int num_id, const std::string& style_id) const;

  // Labels are held to this many characters, whatever the level text asks for.
  static constexpr std::size_t kMaxLabelChars = 100;
  // Abstract lists and list instances past these many in a part are not read.
  static constexpr std::size_t kMaxAbstractLists = 4'096;
  static constexpr std::size_t kMaxInstances = 16'384;

  // What a level definition sets; an unset field takes its default.
  struct Level {
    std::optional<int> start;
    std::optional<std::string> format;
    std::optional<std::string> text;
    std::optional<int> restart_after;  // 1-based level; 0 never restarts
    std::optional<std::string> style;  // the paragraph style linked to the level
    bool legal = false;
    bool defined = false;
  };
  struct AbstractList {
    std::optional<std::string> style_link;  // the numbering style it stands for
    std::array<Level, kLevels> levels;
    std::array<int, kLevels> counters{};
    std::array<bool, kLevels> counted{};
  };
  struct Instance {
    int abstract_id = -1;
    std::array<std::optional<int>, kLevels> start_override;
    std::array<bool, kLevels> override_pending{};
    // The levels the instance redefines, once it redefines one.
    std::unique_ptr<std::array<Level, kLevels>> levels;
  };

 private:
  // Points every instance of an abstract list that names a numbering style at the abstract
  // list whose levels that style uses, following such names once for all.
  void follow_style_links(const ParagraphStyles& styles);
  const Level& level_of(const Instance& instance, const AbstractList& list, int level) const;
  int start_of(const Instance& instance, const AbstractList& list, int level) const;

  std::unordered_map<int, AbstractList> abstracts_;
  std::unordered_map<int, Instance> instances_;
};

}  // namespace ardel::files
