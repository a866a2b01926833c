/*
 * Picks distinct lower-case keywords out of free text, in order of first appearance. Each text is
 * decoded one UTF-8 character at a time and cut wherever a character is neither letter nor digit;
 * the pieces then pass length, stop-word and duplicate filters. A milestone is handled by feeding
 * its title, completion text and concepts through the same path.
 */
#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "course/course.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

// Words are matched after lower-casing and after the length filter, so an entry here must be lower
// case and longer than three bytes to have any effect.
constexpr std::array<std::string_view, 41> kStopWords{
    "with",  "that",  "this",  "from",  "your",   "they",  "them",  "have",  "what",  "when",  "more",
    "each",  "into",  "sure",  "will",  "done",   "make",  "work",  "code",  "file",  "files", "their",
    "there", "then",  "than",  "about", "should", "would", "could", "agree", "write", "test",  "tests",
    "using", "basic", "first", "real",  "come",   "comes", "back",  "part"};

//! A letter or a digit in the Unicode sense: alphabetic or numeric.
bool is_word_char(UChar32 c) {
  return c >= 0 &&
         (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE);
}

//! One character of valid UTF-8 from `at`; an invalid byte counts as a separator.
UChar32 next_char(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // A continuation byte in lead position gets length 0 and is skipped alone, as is a lead byte
  // whose sequence would run past the end.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return -1;
  }
  // The mask keeps the lead byte's payload bits. For C3 A9, C3 & 1F gives 3, and shifting in 29
  // gives E9, "é".
  UChar32 c = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += length;
  return c;
}

}  // namespace

std::vector<std::string> extract_keywords(const std::vector<std::string>& texts) {
  std::vector<std::string> keywords;
  const auto take = [&](std::string_view word) {
    if (word.empty()) return;
    std::string lowered = course::lower_case(word);
    // The size is in bytes, so "map" is dropped while "été", five bytes long, is kept.
    if (lowered.size() <= 3) return;
    if (std::find(kStopWords.begin(), kStopWords.end(), lowered) != kStopWords.end()) return;
    if (std::find(keywords.begin(), keywords.end(), lowered) != keywords.end()) return;
    keywords.push_back(std::move(lowered));
  };
  for (const std::string& text : texts) {
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t before = at;
      if (is_word_char(next_char(text, at))) continue;
      // The word ends before the separator just read, and the next starts after it. Adjacent
      // separators give empty words, which take ignores.
      take(std::string_view(text).substr(start, before - start));
      start = at;
    }
    take(std::string_view(text).substr(start));
  }
  return keywords;
}

std::vector<std::string> milestone_keywords(const std::optional<Milestone>& milestone) {
  if (!milestone) return {};
  std::vector<std::string> texts{milestone->title, milestone->done_when};
  texts.insert(texts.end(), milestone->concepts.begin(), milestone->concepts.end());
  return extract_keywords(texts);
}

}  // namespace ardel::work
