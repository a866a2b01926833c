#include "files/plain_text/languages.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ulocdata.h>
#include <unicode/uset.h>

namespace ardel::files {
namespace {

struct SetCloser {
  void operator()(USet* set) const { uset_close(set); }
};
using Set = std::unique_ptr<USet, SetCloser>;

struct LocaleDataCloser {
  void operator()(ULocaleData* data) const { ulocdata_close(data); }
};

struct Language {
  Set main;
  Set auxiliary;
  double own_bits = 0;                  // one letter of its own past ASCII
  double loan_bits = 0;                 // one of its loanwords' letters
  std::uint32_t plain_letters = 0;      // the ASCII letters of its own, a bit each from 'a'
  std::uint32_t plain_loans = 0;        // and of its loanwords
  UScriptCode script = USCRIPT_COMMON;  // of its first letter past ASCII
};

UScriptCode script_of(std::int32_t letter) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(letter, &status);
  return U_FAILURE(status) ? USCRIPT_COMMON : script_family(script);
}

// The reading's most frequent letters, one of which a language must write for its fit to be
// weighed.
constexpr std::size_t kTelling = 4;
// A text draws its letters from at most this many of a language's own (a syllabary's or
// ideographs' common ones: Korean's exemplars are all 11,172 syllables).
constexpr std::size_t kMostCommonLetters = 2048;
// One letter in this many (as bits) is a loanword's; one in this many more is one the language
// never writes.
constexpr double kLoanShareBits = 4;
constexpr double kForeignShareBits = 5;

Set exemplars(ULocaleData* data, ULocaleDataExemplarSetType type, std::uint32_t options = USET_ADD_CASE_MAPPINGS) {
  UErrorCode status = U_ZERO_ERROR;
  Set set(ulocdata_getExemplarSet(data, nullptr, options, type, &status));
  if (U_FAILURE(status) || !set) set = Set(uset_openEmpty());
  uset_freeze(set.get());
  return set;
}

// Calls `visit(first, last)` for each range of the set's characters past ASCII, in order,
// while it answers true.
template <typename Visit>
void for_each_range_past_ascii(const USet* set, Visit visit) {
  for (std::int32_t item = 0; item < uset_getRangeCount(set); ++item) {
    UChar32 start = 0;
    UChar32 end = 0;
    UErrorCode status = U_ZERO_ERROR;
    uset_getItem(set, item, &start, &end, nullptr, 0, &status);
    if (U_SUCCESS(status) && end >= 0x80 && !visit(std::max(start, 0x80), end)) return;
  }
}

UChar32 first_past_ascii(const USet* set) {
  UChar32 found = 0;
  for_each_range_past_ascii(set, [&](UChar32 first, UChar32) {
    found = first;
    return false;
  });
  return found;
}

std::size_t letters_past_ascii(const USet* set) {
  std::size_t count = 0;
  for_each_range_past_ascii(set, [&](UChar32 first, UChar32 last) {
    count += static_cast<std::size_t>(last - first + 1);
    return true;
  });
  return count;
}

// The ASCII letters the set writes, a bit each from 'a': alone or within its strings (Hungarian
// writes "y" only in "gy", "ly", "ny" and "ty").
std::uint32_t plain_letters_of(const USet* set) {
  std::uint32_t letters = 0;
  const auto add = [&](UChar32 code) {
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    if (code >= 'a' && code <= 'z') letters |= 1U << (code - 'a');
  };
  for (std::int32_t item = 0; item < uset_getItemCount(set); ++item) {
    UChar32 start = 0;
    UChar32 end = 0;
    std::array<UChar, 16> text{};
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        uset_getItem(set, item, &start, &end, text.data(), static_cast<std::int32_t>(text.size()), &status);
    if (U_FAILURE(status)) continue;
    if (length == 0)
      for (UChar32 code = start; code <= std::min<UChar32>(end, 'z'); ++code) add(code);
    else
      for (std::int32_t at = 0; at < length; ++at) add(text[static_cast<std::size_t>(at)]);
  }
  return letters;
}

struct Languages {
  std::vector<Language> list;
  // A letter a language never writes, by its script: one of all that script's letters past
  // ASCII that some language writes.
  std::unordered_map<UScriptCode, double> foreign_bits;
};

// Each letter past ASCII of the set, in one case, by script.
void add_letters_by_script(const USet* set, std::unordered_map<UScriptCode, std::set<UChar32>>& letters) {
  for_each_range_past_ascii(set, [&](UChar32 first, UChar32 last) {
    for (UChar32 letter = first; letter <= last; ++letter) letters[script_of(letter)].insert(u_tolower(letter));
    return true;
  });
}

// One entry for each language (and script of one) ICU has exemplar characters for, but those
// that write no letter past ASCII.
Languages load_languages() {
  Languages loaded;
  std::vector<Language>& languages = loaded.list;
  std::unordered_map<UScriptCode, std::set<UChar32>> letters_by_script;
  for (std::int32_t index = 0; index < uloc_countAvailable(); ++index) {
    const char* locale = uloc_getAvailable(index);
    char country[8] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_getCountry(locale, country, sizeof country, &status);
    if (U_FAILURE(status) || country[0] != '\0') continue;
    status = U_ZERO_ERROR;
    std::unique_ptr<ULocaleData, LocaleDataCloser> data(ulocdata_open(locale, &status));
    if (U_FAILURE(status) || !data) continue;
    Language language{exemplars(data.get(), ULOCDATA_ES_STANDARD), exemplars(data.get(), ULOCDATA_ES_AUXILIARY)};
    // Counted in one case: a text's letters are mostly small.
    const Set own_set = exemplars(data.get(), ULOCDATA_ES_STANDARD, 0);
    const Set loan_set = exemplars(data.get(), ULOCDATA_ES_AUXILIARY, 0);
    const std::size_t own = letters_past_ascii(own_set.get());
    if (own == 0) continue;
    add_letters_by_script(own_set.get(), letters_by_script);
    add_letters_by_script(loan_set.get(), letters_by_script);
    language.own_bits = std::log2(static_cast<double>(std::min(own, kMostCommonLetters)));
    const std::size_t loans = std::max<std::size_t>(letters_past_ascii(loan_set.get()), 1);
    language.loan_bits = std::log2(static_cast<double>(std::min(loans, kMostCommonLetters))) + kLoanShareBits;
    language.script = script_of(first_past_ascii(language.main.get()));
    language.plain_letters = plain_letters_of(language.main.get());
    language.plain_loans = plain_letters_of(language.auxiliary.get()) & ~language.plain_letters;
    languages.push_back(std::move(language));
  }
  for (const auto& [script, letters] : letters_by_script) {
    const double bits =
        std::log2(static_cast<double>(std::min(letters.size(), kMostCommonLetters))) + kForeignShareBits;
    loaded.foreign_bits[script] = std::min(bits, kUnexplainedLetterBits);
  }
  return loaded;
}

const Languages& languages() {
  static const Languages loaded = load_languages();
  return loaded;
}

}  // namespace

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

LettersFit letters_cost(const std::vector<std::pair<std::int32_t, std::size_t>>& letters,
                        const PlainLetterCounts& plain) {
  std::size_t total = 0;
  for (const auto& entry : letters) total += entry.second;
  if (total == 0) return {};
  std::vector<std::pair<std::int32_t, std::size_t>> by_count = letters;
  const std::size_t telling = std::min(kTelling, by_count.size());
  const auto telling_end = by_count.begin() + static_cast<std::ptrdiff_t>(telling);
  std::partial_sort(by_count.begin(), telling_end, by_count.end(),
                    [](const auto& a, const auto& b) { return a.second > b.second; });
  LettersFit best{static_cast<double>(total) * kUnexplainedLetterBits, total, total};
  const Languages& known = languages();
  for (const Language& language : known.list) {
    const auto writes = [&](std::int32_t letter) {
      return uset_contains(language.main.get(), letter) || uset_contains(language.auxiliary.get(), letter);
    };
    if (std::none_of(by_count.begin(), telling_end, [&](const auto& entry) { return writes(entry.first); }))
      continue;
    const auto foreign = known.foreign_bits.find(language.script);
    const double foreign_bits = foreign == known.foreign_bits.end() ? kUnexplainedLetterBits : foreign->second;
    double cost = 0;
    std::size_t foreign_letters = 0;
    // A Latin language's text is written in its own plain letters too (a language of a few
    // letters explains no text that uses the others throughout).
    if (language.script == USCRIPT_LATIN)
      for (int letter = 0; letter < kPlainLetters; ++letter) {
        const std::uint32_t bit = 1U << letter;
        if ((language.plain_letters & bit) == 0)
          cost += static_cast<double>(plain[static_cast<std::size_t>(letter)]) *
                  ((language.plain_loans & bit) != 0 ? kLoanShareBits : kForeignShareBits);
      }
    for (const auto& [letter, count] : letters) {
      const bool own = uset_contains(language.main.get(), letter);
      const bool loaned = !own && uset_contains(language.auxiliary.get(), letter);
      // A letter of another script is no letter the language writes at all.
      const double never_written = script_of(letter) == language.script ? foreign_bits : kUnexplainedLetterBits;
      const double bits = own      ? language.own_bits
                          : loaned ? std::min(language.loan_bits, foreign_bits)
                                   : never_written;
      cost += static_cast<double>(count) * std::max(bits, language.own_bits);
      foreign_letters += own || loaned ? 0 : count;
      if (cost >= best.bits) break;
    }
    if (cost < best.bits) best = {cost, total, foreign_letters};
  }
  return best;
}

}  // namespace ardel::files
