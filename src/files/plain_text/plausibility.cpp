/*
 * Walks a decoded text once, one character at a time, and tallies the signs that it was decoded
 * wrongly. Each code point is first reduced to a kind, a case and a script family, and the tests
 * for misplaced characters look only at that reduced form. The walk keeps a window of the
 * previous, current and next character, while a running word gathers letters until something else
 * ends it. Letter counts build up alongside and are weighed against the known languages after the
 * last character.
 */
#include "files/plain_text/plausibility.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "files/unicode_text.hpp"

namespace ardel::files {
namespace {

enum class Kind { Other, Letter, Symbol, Punctuation, Digit, Broken };

// The defaults describe a space: an unfilled Char stands for what lies before the first character
// and after the last, so the edges of a text are never out of place.
struct Char {
  std::int32_t code = ' ';
  Kind kind = Kind::Other;
  bool lower = false;
  bool upper = false;
  UScriptCode script = USCRIPT_COMMON;
};

bool is_alphabet_script(UScriptCode script) {
  return script == USCRIPT_LATIN || script == USCRIPT_GREEK || script == USCRIPT_CYRILLIC;
}

// Apostrophes, hyphens and the middle dot belong inside words.
bool is_word_punctuation(std::int32_t c) {
  return c == 0x2019 || c == 0x02BC || c == 0x00B7 || c == 0x2010 || c == 0x2011 || c == '\'' || c == '-';
}

Char classify(std::int32_t code) {
  Char c;
  c.code = code;
  // Tested before the ASCII branch, which a negative code would otherwise enter.
  if (code < 0) {
    c.kind = Kind::Broken;
    return c;
  }
  if (code < 0x80) {
    const bool lower = code >= 'a' && code <= 'z';
    const bool upper = code >= 'A' && code <= 'Z';
    c.kind = lower || upper ? Kind::Letter : Kind::Other;
    c.lower = lower;
    c.upper = upper;
    c.script = lower || upper ? USCRIPT_LATIN : USCRIPT_COMMON;
    // ASCII digits stay Other, so Kind::Digit means a digit past ASCII and "B2" raises nothing.
    if (!lower && !upper && code != ' ' && (code < '0' || code > '9') && code >= 0x21) c.kind = Kind::Punctuation;
    return c;
  }
  // Unicode classes U+FFFD as a symbol, so it has to be caught before the switch.
  if (code == 0xFFFD) {
    c.kind = Kind::Broken;
    return c;
  }
  switch (u_charType(code)) {
    case U_CONTROL_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_SURROGATE:
      c.kind = Kind::Broken;
      return c;
    case U_UPPERCASE_LETTER:
    case U_TITLECASE_LETTER:
      c.upper = true;
      c.kind = Kind::Letter;
      break;
    case U_LOWERCASE_LETTER:
      c.lower = true;
      c.kind = Kind::Letter;
      break;
    case U_OTHER_LETTER:
    // Combining marks count as letters, so a decomposed accent or a vowel sign does not split its
    // word.
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
      c.kind = Kind::Letter;
      break;
    case U_MODIFIER_LETTER:
      // Spacing accents ("ˆ", "˜") are symbols; length marks in kana words are letters.
      c.kind = code >= 0x02B0 && code <= 0x02FF ? Kind::Symbol : Kind::Letter;
      break;
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
    case U_OTHER_NUMBER:
      c.kind = Kind::Symbol;
      return c;
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
      c.kind = Kind::Digit;
      return c;
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
      c.kind = Kind::Punctuation;
      return c;
    // What is left, such as the no-break space and the soft hyphen, stays Other and is never out
    // of place itself.
    default:
      return c;
  }
  UErrorCode status = U_ZERO_ERROR;
  // Taking the family keeps kanji followed by hiragana from looking like a change of script.
  c.script = script_family(uscript_getScript(code, &status));
  if (U_FAILURE(status)) c.script = USCRIPT_COMMON;
  return c;
}

bool is_letter(const Char& c) { return c.kind == Kind::Letter; }

// Common and inherited characters, such as a combining acute, go with any script and so never make
// a mismatch.
bool is_specific(UScriptCode script) { return script != USCRIPT_COMMON && script != USCRIPT_INHERITED; }

// Whether the pair of neighbours, one of them past ASCII, is out of place.
bool pair_out_of_place(const Char& left, const Char& right) {
  if (!is_letter(left) || !is_letter(right)) return false;
  if (is_specific(left.script) && is_specific(right.script) && left.script != right.script) return true;
  // The order matters: "éA" is out of place, "Aé" is not.
  return left.lower && right.upper;
}

// Whether the character past ASCII is out of place between its neighbours.
bool char_out_of_place(const Char& left, const Char& c, const Char& right) {
  switch (c.kind) {
    case Kind::Broken:
      // A run of them is one broken sequence.
      return left.kind != Kind::Broken;
    case Kind::Symbol: {
      const auto symbol_past_ascii = [](const Char& side) {
        return side.kind == Kind::Symbol && side.code >= 0x80;
      };
      // Each symbol of such a pair sees the other, so "√©" counts twice, but "Ã©" once, at the
      // "©".
      if (symbol_past_ascii(left) || symbol_past_ascii(right)) return true;
      // After a plain letter a symbol needs a letter on its other side too: "m²" before a space
      // passes, "Stra§e" does not.
      if (is_letter(left) && (left.code >= 0x80 || is_letter(right))) return true;
      // Nor does a word begin with one ("¹akkia"), but for a unit's degree and maths ("±x")
      // before a plain letter.
      return is_letter(right) && (right.code >= 0x80 || (c.code != 0x00B0 && u_charType(c.code) != U_MATH_SYMBOL));
    }
    case Kind::Punctuation:
      // Chinese and Japanese set marks such as "、" between letters without spaces, so at least one
      // neighbour must be of an alphabet.
      return is_letter(left) && is_letter(right) && !is_word_punctuation(c.code) &&
             (is_alphabet_script(left.script) || is_alphabet_script(right.script));
    case Kind::Digit:
      return is_letter(left) || is_letter(right);
    default:
      return false;
  }
}

// A run of letters; out of place when it is a word of Latin letters past ASCII alone, which
// Latin writing mixes with plain ones, but a misread page of another script makes whole
// ("Íå å íàìåíî" for Bulgarian).
class Word {
 public:
  void add(const Char& c) {
    if (!is_letter(c)) return;
    ++letters_;
    plain_ += c.code < 0x80 ? 1 : 0;
    latin_past_ascii_ += c.code >= 0x80 && c.script == USCRIPT_LATIN ? 1 : 0;
  }

  // Whether `next` ends the word, counting it out of place if it is one.
  bool ends_with(const Char& next, std::size_t& out_of_place) const {
    if (is_letter(next) || letters_ == 0) return false;
    // "àéè" counts (three letters, none plain), "été" does not, for its "t".
    if (letters_ >= kShortestTelling && plain_ == 0 && latin_past_ascii_ == letters_) ++out_of_place;
    return true;
  }

 private:
  // Shorter words can be real ones, such as French "à".
  static constexpr std::size_t kShortestTelling = 3;
  std::size_t letters_ = 0;
  std::size_t plain_ = 0;
  std::size_t latin_past_ascii_ = 0;
};

}  // namespace

ReadingLooks judge_reading(std::string_view utf8) {
  ReadingLooks looks;
  if (utf8.empty()) return looks;
  std::array<std::size_t, USCRIPT_CODE_LIMIT> letters{};
  std::unordered_map<std::int32_t, std::size_t> letter_counts;
  PlainLetterCounts plain_letters{};
  Word word;
  std::size_t at = 0;
  Char previous;
  Char current = classify(decode_utf8(utf8, at));
  while (true) {
    // Read before `next` is decoded, which moves `at`: the last character still gets its own turn
    // as `current`, with a blank after it.
    const bool more = at < utf8.size();
    const Char next = more ? classify(decode_utf8(utf8, at)) : Char{};
    // The word is closed before `current` is added, so the character that ends it is not part of
    // it. The caller does the reset, as ends_with leaves the word unchanged.
    if (word.ends_with(current, looks.out_of_place)) word = {};
    word.add(current);
    if (current.code >= 0x80 || current.code < 0) {
      ++looks.past_ascii;
      looks.others += current.kind != Kind::Letter && current.kind != Kind::Broken ? 1 : 0;
      looks.unassigned += current.kind == Kind::Broken && current.code != 0xFFFD ? 1 : 0;
      // Three U+FFFD in a row add 3 to past_ascii, but 1 each to broken_runs and out_of_place.
      looks.broken_runs += current.kind == Kind::Broken && previous.kind != Kind::Broken ? 1 : 0;
      const auto ascii_letter = [](const Char& side) { return side.code < 0x80 && is_letter(side); };
      if (is_letter(current) && current.script == USCRIPT_LATIN && (ascii_letter(previous) || ascii_letter(next)))
        ++looks.in_latin_words;
      if (is_letter(current) && is_specific(current.script) && current.script < USCRIPT_CODE_LIMIT)
        ++letters[static_cast<std::size_t>(current.script)];
      if (is_letter(current)) ++letter_counts[current.code];
      // Only the pair to the left is tested; the one to the right gets its turn when `next` is
      // current. One test joins both checks, so a character failing both counts once.
      if (char_out_of_place(previous, current, next) || pair_out_of_place(previous, current)) ++looks.out_of_place;
    } else {
      looks.ascii += current.code > ' ' ? 1 : 0;
      // Setting bit 0x20 makes a capital small: "C" (0x43) becomes "c" (0x63), index 2.
      if (current.lower || current.upper) ++plain_letters[static_cast<std::size_t>((current.code | 0x20) - 'a')];
      // Pairs wholly in ASCII, as in "iPhone", are left out, since any ASCII-based page reads them
      // alike.
      if (previous.code >= 0x80 && pair_out_of_place(previous, current)) ++looks.out_of_place;
    }
    if (!more) {
      // A word that runs to the end of the text has no character after it to close it, so a blank
      // does.
      word.ends_with(Char{}, looks.out_of_place);
      break;
    }
    previous = current;
    current = next;
  }
  // On a tie the script with the lower ICU code wins; with no letters counted, script keeps its
  // -1.
  const auto most = std::max_element(letters.begin(), letters.end());
  if (*most > 0) looks.script = static_cast<int>(most - letters.begin());
  looks.letters =
      letters_cost(std::vector<std::pair<std::int32_t, std::size_t>>(letter_counts.begin(), letter_counts.end()),
                   plain_letters);
  return looks;
}

}  // namespace ardel::files
