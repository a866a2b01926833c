#pragma once
// How a reading of a text looks: how many of its characters past ASCII sit where no writing
// puts them, a sign that the bytes were read in the wrong encoding.

#include <cstddef>
#include <string_view>

#include "files/plain_text/languages.hpp"

namespace ardel::files {

struct ReadingLooks {
  std::size_t past_ascii = 0;  // characters past ASCII
  std::size_t out_of_place = 0;
  // Of those, the control, private-use and unassigned characters, and runs of them and U+FFFD
  std::size_t unassigned = 0;
  std::size_t broken_runs = 0;
  std::size_t others = 0;  // of those, symbols, punctuation and digits
  std::size_t ascii = 0;   // ASCII characters but white space
  // Latin letters past ASCII within a word of ASCII letters ("café"): what chance bytes of
  // another encoding rarely make
  std::size_t in_latin_words = 0;
  // The script most of its letters past ASCII are of (ICU's UScriptCode), -1 with none
  int script = -1;
  // What those letters cost, drawn from the language that explains them best
  LettersFit letters;
};

// Out of place, each counted once: U+FFFD, control, private-use and unassigned characters (a
// run of them once);
// two letters side by side of different scripts (Latin and Cyrillic, say; Han, kana and
// Hangul count as one) or a capital just after a small letter; a symbol, or a number that is
// no digit, next to a letter past ASCII ("Ã©" for UTF-8's "é") or to another such symbol
// ("√©"), or between two letters ("Stra§e"); punctuation between two Latin, Greek or Cyrillic letters
// ("pr‚processeur"), apostrophes and hyphens aside; a digit past ASCII next to a letter; a word
// of three Latin letters or more all past ASCII. Only pairs that hold a character past ASCII
// count.
ReadingLooks judge_reading(std::string_view utf8);

}  // namespace ardel::files
