#pragma once
// How well a reading's letters past ASCII fit one language: the letters each language writes
// (ICU's exemplar characters, main and auxiliary) against those of the reading. Bytes read in
// the wrong code page give letters that no one language writes together ("ŕ" and "ę" in
// French words).

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <unicode/uscript.h>

namespace ardel::files {

// Scripts written together in one word count as one: Han, kana, Hangul and Bopomofo.
UScriptCode script_family(UScriptCode script);

inline constexpr int kPlainLetters = 26;
// The ASCII letters of a text, counted in one case from 'a'.
using PlainLetterCounts = std::array<std::size_t, kPlainLetters>;

// What the letters past ASCII cost, in bits, as drawn from the language that explains them
// best: each letter of its own one of its letters past ASCII (so that a language writing every
// accent explains a text no better than one writing just the text's); a loanword's letter one
// of all its loanwords' letters and a few bits more; a letter it never writes one of all the
// letters past ASCII that its script's languages write, and a few bits more again. A Latin
// language's plain letters weigh it too: each ASCII letter it does not write costs as a loan.
struct LettersFit {
  double bits = 0;
  std::size_t letters = 0;  // past ASCII
  std::size_t foreign = 0;  // of those, none the language writes, not even in loanwords
};
LettersFit letters_cost(const std::vector<std::pair<std::int32_t, std::size_t>>& letters,
                        const PlainLetterCounts& plain);

// What a letter costs that no language explains.
inline constexpr double kUnexplainedLetterBits = 14;

}  // namespace ardel::files
