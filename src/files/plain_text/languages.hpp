#pragma once
// How well a reading's letters past ASCII fit one language: the letters each language writes
// (ICU's exemplar characters, main and auxiliary) against those of the reading. Bytes read in
// the wrong code page give letters that no one language writes together ("ŕ" and "ę" in
// French words).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <unicode/uscript.h>

namespace ardel::files {

// Scripts written together in one word count as one: Han, kana, Hangul and Bopomofo.
UScriptCode script_family(UScriptCode script);

// What the letters cost, in bits, as drawn from the language that explains them best: each
// letter of its own one of its letters past ASCII (so that a language writing every accent
// explains a text no better than one writing just the text's), one of its loanwords' letters
// a few bits more, one it never writes more again.
double letters_cost(const std::vector<std::pair<std::int32_t, std::size_t>>& letters);

// What a letter the language never writes costs beyond one of its own; and what a letter
// costs that no language explains, as one foreign to a language of a few dozen letters.
inline constexpr double kForeignLetterBits = 8;
inline constexpr double kUnexplainedLetterBits = 6 + kForeignLetterBits;

}  // namespace ardel::files
