#include "files/plain_text/languages.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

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
// A loanword's letter is this much rarer than one of the language's own.
constexpr double kLoanLetterBits = 4;

Set exemplars(ULocaleData* data, ULocaleDataExemplarSetType type, std::uint32_t options = USET_ADD_CASE_MAPPINGS) {
  UErrorCode status = U_ZERO_ERROR;
  Set set(ulocdata_getExemplarSet(data, nullptr, options, type, &status));
  if (U_FAILURE(status) || !set) set = Set(uset_openEmpty());
  uset_freeze(set.get());
  return set;
}

UChar32 first_past_ascii(const USet* set) {
  for (std::int32_t item = 0; item < uset_getRangeCount(set); ++item) {
    UChar32 start = 0;
    UChar32 end = 0;
    UErrorCode status = U_ZERO_ERROR;
    uset_getItem(set, item, &start, &end, nullptr, 0, &status);
    if (U_SUCCESS(status) && end >= 0x80) return std::max(start, 0x80);
  }
  return 0;
}

std::size_t letters_past_ascii(const USet* set) {
  std::size_t count = 0;
  for (std::int32_t item = 0; item < uset_getRangeCount(set); ++item) {
    UChar32 start = 0;
    UChar32 end = 0;
    UErrorCode status = U_ZERO_ERROR;
    uset_getItem(set, item, &start, &end, nullptr, 0, &status);
    if (U_FAILURE(status) || end < 0x80) continue;
    count += static_cast<std::size_t>(end - std::max(start, 0x80) + 1);
  }
  return count;
}

// One entry for each language (and script of one) ICU has exemplar characters for, but those
// that write no letter past ASCII.
std::vector<Language> load_languages() {
  std::vector<Language> languages;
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
    const std::size_t own = letters_past_ascii(exemplars(data.get(), ULOCDATA_ES_STANDARD, 0).get());
    if (own == 0) continue;
    language.own_bits = std::log2(static_cast<double>(std::min(own, kMostCommonLetters)));
    language.script = script_of(first_past_ascii(language.main.get()));
    languages.push_back(std::move(language));
  }
  return languages;
}

const std::vector<Language>& languages() {
  static const std::vector<Language> loaded = load_languages();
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

double letters_cost(const std::vector<std::pair<std::int32_t, std::size_t>>& letters) {
  std::size_t total = 0;
  for (const auto& entry : letters) total += entry.second;
  if (total == 0) return 0;
  std::vector<std::pair<std::int32_t, std::size_t>> by_count = letters;
  const std::size_t telling = std::min(kTelling, by_count.size());
  const auto telling_end = by_count.begin() + static_cast<std::ptrdiff_t>(telling);
  std::partial_sort(by_count.begin(), telling_end, by_count.end(),
                    [](const auto& a, const auto& b) { return a.second > b.second; });
  double best = static_cast<double>(total) * kUnexplainedLetterBits;
  for (const Language& language : languages()) {
    const auto writes = [&](std::int32_t letter) {
      return uset_contains(language.main.get(), letter) || uset_contains(language.auxiliary.get(), letter);
    };
    if (std::none_of(by_count.begin(), telling_end, [&](const auto& entry) { return writes(entry.first); }))
      continue;
    double cost = static_cast<double>(total) * language.own_bits;
    for (const auto& [letter, count] : letters) {
      if (uset_contains(language.main.get(), letter)) continue;
      const bool loaned = uset_contains(language.auxiliary.get(), letter);
      // A letter of another script is no letter the language writes at all.
      const double foreign = script_of(letter) == language.script ? kForeignLetterBits : kUnexplainedLetterBits;
      cost += static_cast<double>(count) * (loaned ? kLoanLetterBits : foreign);
      if (cost >= best) break;
    }
    best = std::min(best, cost);
  }
  return best;
}

}  // namespace ardel::files
