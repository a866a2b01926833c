#include "files/plain_text/plausibility.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "files/unicode_text.hpp"

namespace ardel::files {
namespace {

enum class Kind { Other, Letter, Symbol, Punctuation, Broken };

struct Char {
  std::int32_t code = ' ';
  Kind kind = Kind::Other;
  bool lower = false;
  bool upper = false;
  UScriptCode script = USCRIPT_COMMON;
};

// Scripts written together in one word count as one.
UScriptCode script_family(UScriptCode script) {
  switch (script) {
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO:
      return USCRIPT_HAN;
    default:
      return script;
  }
}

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
    if (!lower && !upper && code != ' ' && (code < '0' || code > '9') && code >= 0x21) c.kind = Kind::Punctuation;
    return c;
  }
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
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
      c.kind = Kind::Punctuation;
      return c;
    default:
      return c;
  }
  UErrorCode status = U_ZERO_ERROR;
  c.script = script_family(uscript_getScript(code, &status));
  if (U_FAILURE(status)) c.script = USCRIPT_COMMON;
  return c;
}

bool is_letter(const Char& c) { return c.kind == Kind::Letter; }

bool is_specific(UScriptCode script) { return script != USCRIPT_COMMON && script != USCRIPT_INHERITED; }

// Whether the pair of neighbours, one of them past ASCII, is out of place.
bool pair_out_of_place(const Char& left, const Char& right) {
  if (!is_letter(left) || !is_letter(right)) return false;
  if (is_specific(left.script) && is_specific(right.script) && left.script != right.script) return true;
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
      if (symbol_past_ascii(left) || symbol_past_ascii(right)) return true;
      if (is_letter(left) && (left.code >= 0x80 || is_letter(right))) return true;
      return is_letter(right) && right.code >= 0x80;
    }
    case Kind::Punctuation:
      return is_letter(left) && is_letter(right) && !is_word_punctuation(c.code) &&
             (is_alphabet_script(left.script) || is_alphabet_script(right.script));
    default:
      return false;
  }
}

}  // namespace

ReadingLooks judge_reading(std::string_view utf8) {
  ReadingLooks looks;
  if (utf8.empty()) return looks;
  std::array<std::size_t, USCRIPT_CODE_LIMIT> letters{};
  std::size_t at = 0;
  Char previous;
  Char current = classify(decode_utf8(utf8, at));
  while (true) {
    const bool more = at < utf8.size();
    const Char next = more ? classify(decode_utf8(utf8, at)) : Char{};
    if (current.code >= 0x80 || current.code < 0) {
      ++looks.past_ascii;
      looks.broken += current.kind == Kind::Broken ? 1 : 0;
      const auto ascii_letter = [](const Char& side) { return side.code < 0x80 && is_letter(side); };
      if (is_letter(current) && current.script == USCRIPT_LATIN && (ascii_letter(previous) || ascii_letter(next)))
        ++looks.in_latin_words;
      if (is_letter(current) && is_specific(current.script) && current.script < USCRIPT_CODE_LIMIT)
        ++letters[static_cast<std::size_t>(current.script)];
      if (char_out_of_place(previous, current, next) || pair_out_of_place(previous, current)) ++looks.out_of_place;
    } else if (previous.code >= 0x80 && pair_out_of_place(previous, current)) {
      ++looks.out_of_place;
    }
    if (!more) break;
    previous = current;
    current = next;
  }
  const auto most = std::max_element(letters.begin(), letters.end());
  if (*most > 0) looks.script = static_cast<int>(most - letters.begin());
  return looks;
}

}  // namespace ardel::files
