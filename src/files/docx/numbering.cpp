// Reading word/numbering.xml and counting list paragraphs as Word does: an instance (w:num)
// counts in its abstract list, so instances of one abstract list continue each other; a
// level restarts when a paragraph of a level above it comes (or of the level its
// w:lvlRestart names, or never for 0); a w:startOverride restarts its level at the
// instance's first paragraph there. A list numbered through a numbering style counts in the
// abstract list of that style's own instance.

#include "files/docx/numbering.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "files/docx/xml.hpp"
#include "files/unicode_text.hpp"
#include "records/ascii_case.hpp"

namespace ardel::files {
namespace {

constexpr std::string_view kBullet = "\u2022";

// Starts beyond this are held to it: counting on from them cannot overflow.
constexpr int kMaxStart = 1'000'000;
// Letters repeat one more time each 26 (a, aa, aaa): past zz… of 30 letters the number is decimal.
constexpr int kMaxLetterValue = 26 * 30;

// Nothing when the attribute gives no number, so that start_of falls through to the next source of
// a start instead of taking a made-up one.
std::optional<int> start_value(xmlTextReader* reader) {
  const auto value = int_attribute(reader, "w:val");
  if (!value) return std::nullopt;
  return std::clamp(*value, -kMaxStart, kMaxStart);
}

// Only 0 to 8 pass: the result is used to index arrays of kLevels entries with no further check.
std::optional<int> level_index(xmlTextReader* reader) {
  const auto level = int_attribute(reader, "w:ilvl");
  if (!level || *level < 0 || *level >= ListNumbers::kLevels) return std::nullopt;
  return level;
}

// Greedy from the largest amount down, which works because the subtractive pairs stand in the
// table as digits of their own: 1994 takes m, cm, xc and iv for "mcmxciv". The caller keeps the
// value within 1 to 3999; zero or less would give an empty string.
std::string roman(int value) {
  static constexpr std::pair<int, std::string_view> kDigits[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [amount, digits] : kDigits) {
    for (; value >= amount; value -= amount) out += digits;
  }
  return out;
}

// The first `count` characters of UTF-8 text; a character cut off at the end goes too.
std::string first_chars(std::string text, std::size_t count) {
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    // The cut falls on the first byte of the character one past the count: for "a•b" and a count
    // of 2 that is "b" at byte 4, so the three bytes of the bullet stay together.
    if (starts_character && ++chars > count) {
      text.resize(at);
      break;
    }
  }
  text.resize(whole_utf8_prefix(text));
  return text;
}

std::string ordinal(int value) {
  const int tens = value % 100;
  const int ones = value % 10;
  const char* suffix = "th";
  // 11, 12 and 13 keep "th" in every hundred: 111 gives "111th", while 121 gives "121st".
  if (tens < 11 || tens > 13) {
    if (ones == 1) suffix = "st";
    if (ones == 2) suffix = "nd";
    if (ones == 3) suffix = "rd";
  }
  return std::to_string(value) + suffix;
}

// The list definitions as the reader meets them.
class NumberingReader {
 public:
  NumberingReader(std::unordered_map<int, ListNumbers::AbstractList>& abstracts,
                  std::unordered_map<int, ListNumbers::Instance>& instances)
      : abstracts_(abstracts), instances_(instances) {}

  // The element names carry no context of their own, so the open list, instance, override and
  // level are remembered in the members below. They decide where a w:lvl or a value belongs, and
  // end() clears them again.
  void start(xmlTextReader* reader, std::string_view name, bool empty) {
    if (name == "w:abstractNum") {
      abstract_ = entry(abstracts_, int_attribute(reader, "w:abstractNumId"), ListNumbers::kMaxAbstractLists);
    } else if (name == "w:num") {
      instance_ = entry(instances_, int_attribute(reader, "w:numId"), ListNumbers::kMaxInstances);
    } else if (name == "w:lvlOverride") {
      override_level_ = level_index(reader).value_or(kNoLevel);
    } else if (name == "w:lvl") {
      // Cleared before the index is checked: the values of a level with a bad w:ilvl are then
      // dropped rather than written into a level met before.
      level_ = nullptr;
      if (const auto index = level_index(reader)) {
        // Inside an instance a level counts only within a w:lvlOverride of valid level. The slot
        // is picked by the level's own w:ilvl, not by that of the override.
        if (instance_ != nullptr && override_level_ != kNoLevel) {
          if (!instance_->levels)
            instance_->levels = std::make_unique<std::array<ListNumbers::Level, ListNumbers::kLevels>>();
          level_ = &(*instance_->levels)[static_cast<std::size_t>(*index)];
        } else if (abstract_ != nullptr && instance_ == nullptr) {
          level_ = &abstract_->levels[static_cast<std::size_t>(*index)];
        }
      }
      // Set even for a level without content, since level_of and next_label go by this flag and
      // not by which fields are filled.
      if (level_ != nullptr) level_->defined = true;
      if (empty) level_ = nullptr;
    } else {
      value(reader, name);
    }
  }

  // The instances follow the abstract lists: once the last instance it keeps is read.
  bool done() const { return instances_.size() == ListNumbers::kMaxInstances && instance_ == nullptr; }

  void end(std::string_view name) {
    if (name == "w:abstractNum") {
      abstract_ = nullptr;
    } else if (name == "w:num") {
      instance_ = nullptr;
    } else if (name == "w:lvlOverride") {
      override_level_ = kNoLevel;
    } else if (name == "w:lvl") {
      level_ = nullptr;
    }
  }

 private:
  // The definition of `id`, made when new while fewer than `limit` are; nothing without an id.
  template <class Definition>
  static Definition* entry(std::unordered_map<int, Definition>& definitions, std::optional<int> id,
                           std::size_t limit) {
    if (!id) return nullptr;
    const auto at = definitions.find(*id);
    // Looked up before the limit is tested, so a repeated id still reaches its definition when the
    // map is full; what it sets then overwrites the earlier values.
    if (at != definitions.end()) return &at->second;
    if (definitions.size() >= limit) return nullptr;
    return &definitions[*id];
  }

  // The innermost open element takes the value. The level is tested first because it is open
  // together with the list or instance around it. With none open, as in a list past the limit, the
  // value is ignored.
  void value(xmlTextReader* reader, std::string_view name) {
    if (level_ != nullptr) {
      if (name == "w:start") {
        level_->start = start_value(reader);
      } else if (name == "w:numFmt") {
        level_->format = attribute(reader, "w:val");
      } else if (name == "w:lvlText") {
        level_->text = attribute(reader, "w:val");
      } else if (name == "w:lvlRestart") {
        level_->restart_after = int_attribute(reader, "w:val");
      } else if (name == "w:pStyle") {
        level_->style = attribute(reader, "w:val");
      } else if (name == "w:isLgl") {
        level_->legal = property_is_on(reader);
      }
    } else if (abstract_ != nullptr && instance_ == nullptr) {
      if (name == "w:numStyleLink") abstract_->style_link = attribute(reader, "w:val");
    } else if (instance_ != nullptr) {
      if (name == "w:abstractNumId") {
        instance_->abstract_id = int_attribute(reader, "w:val").value_or(-1);
      } else if (name == "w:startOverride" && override_level_ != kNoLevel) {
        const auto index = static_cast<std::size_t>(override_level_);
        instance_->start_override[index] = start_value(reader);
        // Pending is kept apart from the value: the value stays the instance's start for good,
        // while the restart it causes happens once, in next_label. An override without a readable
        // number leaves nothing pending.
        instance_->override_pending[index] = instance_->start_override[index].has_value();
      }
    }
  }

  std::unordered_map<int, ListNumbers::AbstractList>& abstracts_;
  std::unordered_map<int, ListNumbers::Instance>& instances_;
  // Pointers into the two maps stay good while more definitions are added, as an unordered_map
  // does not move its elements when it grows.
  ListNumbers::AbstractList* abstract_ = nullptr;
  ListNumbers::Instance* instance_ = nullptr;
  ListNumbers::Level* level_ = nullptr;
  // The level of the open w:lvlOverride, if any.
  static constexpr int kNoLevel = -1;
  int override_level_ = kNoLevel;
};

}  // namespace

std::string format_number(int value, std::string_view format) {
  if (format == "none") return {};
  // The letter is picked by the remainder and its repeats by the quotient, both from value - 1 so
  // that 26 is still "z": 28 gives 27 / 26 + 1 = 2 letters at offset 1, "bb", and 53 gives "aaa".
  if (value > 0 && value <= kMaxLetterValue && (format == "lowerLetter" || format == "upperLetter")) {
    const std::string letters(static_cast<std::size_t>((value - 1) / 26 + 1),
                              static_cast<char>('a' + (value - 1) % 26));
    return format == "upperLetter" ? records::ascii_upper(letters) : letters;
  }
  if (value > 0 && value < 4000 && format == "lowerRoman") return roman(value);
  if (value > 0 && value < 4000 && format == "upperRoman") return records::ascii_upper(roman(value));
  // Only a single digit needs the zero, as 7 for "07"; from 10 on the plain decimal at the end is
  // already right.
  if (value >= 0 && value < 10 && format == "decimalZero") return "0" + std::to_string(value);
  if (value > 0 && format == "ordinal") return ordinal(value);
  return std::to_string(value);
}

ListNumbers ListNumbers::read(PartInput* part, const ParagraphStyles& styles) {
  ListNumbers lists;
  if (part == nullptr) return lists;
  NumberingReader definitions(lists.abstracts_, lists.instances_);
  if (!walk_part_elements(*part, definitions)) return {};
  // Must wait for the whole part: a link leads through another instance to its abstract list, and
  // either may be defined later than the list that names it.
  lists.follow_style_links(styles);
  return lists;
}

void ListNumbers::follow_style_links(const ParagraphStyles& styles) {
  // The abstract list each abstract list stands for; -1 when its links lead nowhere or
  // come back on themselves.
  std::unordered_map<int, int> resolved;
  // One link: from the style to its list instance, and from there to that instance's abstract
  // list. An instance already repointed by the loop at the end only shortens the way.
  const auto step = [&](const std::string& style_id) {
    const std::optional<int> num_id = styles.list_of_numbering_style(style_id);
    const auto instance = num_id ? instances_.find(*num_id) : instances_.end();
    return instance == instances_.end() ? -1 : instance->second.abstract_id;
  };
  // Say list 2 links to a style whose instance counts in list 4, which has no link: the path holds
  // 2, the walk stops at 4, and instances of list 2 are pointed at list 4.
  const auto resolve = [&](int id) {
    std::vector<int> path;
    std::unordered_set<int> on_path;
    int at = id;
    int found = -1;
    while (true) {
      if (const auto known = resolved.find(at); known != resolved.end()) {
        found = known->second;
        break;
      }
      const auto list = abstracts_.find(at);
      if (list == abstracts_.end()) break;
      if (!list->second.style_link) {
        found = at;
        break;
      }
      // A list met twice on one path is a circle; without this stop the walk would never end. The
      // result stays -1.
      if (!on_path.insert(at).second) break;
      path.push_back(at);
      at = step(*list->second.style_link);
    }
    // The outcome is stored for every list passed, failures too, so a chain shared by many
    // instances is walked once.
    for (const int linked : path) resolved[linked] = found;
    return found;
  };
  for (auto& [num_id, instance] : instances_) {
    const auto list = abstracts_.find(instance.abstract_id);
    if (list != abstracts_.end() && list->second.style_link) instance.abstract_id = resolve(instance.abstract_id);
  }
}

// A redefined level replaces the list's level whole, with no merging by field: one that sets only
// w:numFmt loses the list's level text and start. The level must be within 0 to 8.
const ListNumbers::Level& ListNumbers::level_of(const Instance& instance, const AbstractList& list,
                                                int level) const {
  const auto index = static_cast<std::size_t>(level);
  return instance.levels && (*instance.levels)[index].defined ? (*instance.levels)[index] : list.levels[index];
}

int ListNumbers::start_of(const Instance& instance, const AbstractList& list, int level) const {
  const auto index = static_cast<std::size_t>(level);
  return instance.start_override[index].value_or(level_of(instance, list, level).start.value_or(0));
}

// Counts first and writes the label after, so the text shows the number just reached. Each call
// moves the shared counters, so it must be made once per paragraph and in reading order. An
// undefined level returns before anything is counted.
std::string ListNumbers::next_label(int num_id, int level) {
  const auto instance_at = instances_.find(num_id);
  if (instance_at == instances_.end() || level < 0 || level >= kLevels) return {};
  Instance& instance = instance_at->second;
  const auto list_at = abstracts_.find(instance.abstract_id);
  if (list_at == abstracts_.end()) return {};
  AbstractList& list = list_at->second;
  const auto index = static_cast<std::size_t>(level);
  const Level& definition = level_of(instance, list, level);
  if (!definition.defined) return {};

  // Forgetting the count makes the next line take the start again: with an override of 5 the
  // instance's first paragraph here is 5 and its second 6.
  if (instance.override_pending[index]) {
    instance.override_pending[index] = false;
    list.counted[index] = false;
  }
  list.counters[index] = list.counted[index] ? list.counters[index] + 1 : start_of(instance, list, level);
  list.counted[index] = true;
  for (int below = level + 1; below < kLevels; ++below) {
    // The 1-based number compares directly with the 0-based level. Unset, it is `below` itself, so
    // any higher level restarts it; for 1 only level 0 does, and for 0 none can.
    const auto restart_after = level_of(instance, list, below).restart_after.value_or(below);
    if (level < restart_after) list.counted[static_cast<std::size_t>(below)] = false;
  }

  const std::string format = definition.format.value_or("decimal");
  // Left only after the counting above, so a bullet paragraph too advances its level and restarts
  // those below.
  if (format == "bullet") return std::string(kBullet);
  const std::string_view text = definition.text ? std::string_view(*definition.text) : std::string_view();
  std::string label;
  // Every character takes at most four bytes: past this the label is surely too long.
  for (std::size_t i = 0; i < text.size() && label.size() <= 4 * kMaxLabelChars; ++i) {
    // "%1.%2" at level 1, with counters 2 and 3 in decimal and lowerLetter, gives "2.c". A percent
    // sign without a digit from 1 to 9 after it is copied as it is.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const int shown = text[i + 1] - '1';
      const auto shown_index = static_cast<std::size_t>(shown);
      // A level that has not been counted since its last restart shows its start, without being
      // counted by it.
      const int value = list.counted[shown_index] ? list.counters[shown_index] : start_of(instance, list, shown);
      const Level& shown_level = level_of(instance, list, shown);
      // Legal numbering turns the levels above into decimals, so "II.1" becomes "2.1"; the
      // paragraph's own level keeps its format.
      const bool legal = definition.legal && shown < level;
      label += format_number(value, legal ? "decimal" : shown_level.format.value_or("decimal"));
      ++i;
    } else {
      label.push_back(text[i]);
    }
  }
  return first_chars(std::move(label), kMaxLabelChars);
}

// Looks through the instance's redefined levels as next_label does, and the topmost level wins
// when several name the style. Counts nothing.
std::optional<int> ListNumbers::level_of_style(int num_id, const std::string& style_id) const {
  const auto instance_at = instances_.find(num_id);
  if (instance_at == instances_.end()) return std::nullopt;
  const auto list_at = abstracts_.find(instance_at->second.abstract_id);
  if (list_at == abstracts_.end()) return std::nullopt;
  for (int level = 0; level < kLevels; ++level) {
    const auto style = level_of(instance_at->second, list_at->second, level).style;
    if (style && *style == style_id) return level;
  }
  return std::nullopt;
}

}  // namespace ardel::files
