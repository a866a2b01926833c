// Plain-text bytes to UTF-8, in one decision by the evidence of the whole file: a byte-order
// mark; UTF-16 or UTF-32 by their NULs; else the reading that looks best of UTF-8, uchardet's
// guess and the common code pages, weighed on a fair sample of the file by where its
// characters sit and whether one language writes its letters. Decoded by ICU.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/ucnv.h>

#include "files/files.hpp"
#include "files/plain_text/conversion.hpp"
#include "files/plain_text/detector.hpp"
#include "files/plain_text/plausibility.hpp"
#include "files/plain_text/sample.hpp"
#include "files/plain_text/wide_units.hpp"
#include "files/unicode_text.hpp"

namespace ardel {
namespace {

using files::Converted;
using files::ReadingLooks;

// A reading is sure only when its characters past ASCII are at least this many, and at most
// one in this many of them is out of place but for U+FFFD and the like (a text with a few
// of those is still read right; many make a decoded text unsure, below).
constexpr std::size_t kSureCharsPastAscii = 16;
// UTF-8 needs this many well-formed multi-byte characters (legacy text holds one or two by
// chance, rarely more), or one Latin letter within an ASCII word ("café"), and no fewer than
// its stray sequences.
constexpr std::size_t kSureUtf8Characters = 3;
constexpr std::size_t kCleanShare = 200;
// A reading is sure when each other reading that differs costs at least this many bits more:
// more than one character out of place.
constexpr double kSureMarginBits = 16;
// Nor when more than one in this many of its Latin letters past ASCII are none the language
// that explains them best writes, even in loanwords (a list of names in many languages).
constexpr std::size_t kForeignShare = 8;
// A reading other than the detector's is sure against one of as many characters (pages of one
// byte a character) only when the characters that tell the two apart cost the other this many
// bits more each, on average.
constexpr double kSureBitsPerDisputed = 2;
// A page that is neither UTF-8, the detector's guess nor Windows-1252 must read the text better
// by this many bits to be taken.
constexpr double kRarePageBits = 8;
// A symbol, punctuation mark or digit past ASCII, as one of the dozen or so a text uses; an
// ASCII character as one of an alphabet's letters (a page whose characters take two bytes
// reads fewer of them).
constexpr double kOtherCharacterBits = 4;
constexpr double kAsciiCharacterBits = 5;
// A decoded text holds many U+FFFD when they are more than this many, and more than one in
// this many of its characters past ASCII.
constexpr std::size_t kFewReplacements = 4;
constexpr std::size_t kManyReplacementsShare = 16;
// A reading is no candidate when more than one in this many of its characters past ASCII are
// U+FFFD (and more than a few).
constexpr std::size_t kUnmappedShare = 4;

constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kWindows1252 = "windows-1252";

// The code pages each text is also read in, whatever the detector says, so that the page it
// misses, or mistakes for a sister page, still competes: the platform's own first, then the
// pages of Europe, Cyrillic, Thai and East Asia.
constexpr std::array<const char*, 35> kCodePages{
    "windows-1252", "windows-1250", "windows-1251", "windows-1253", "windows-1254",   "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "ISO-8859-2",   "ISO-8859-3",     "ISO-8859-4",
    "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-10",    "ISO-8859-13",
    "ISO-8859-14",  "ISO-8859-15",  "ISO-8859-16",  "windows-874",  "KOI8-U",         "IBM437",
    "IBM850",       "IBM852",       "IBM866",       "macintosh",    "x-mac-cyrillic", files::kShiftJis,
    files::kEucJp,  "GB18030",      "Big5",         "Big5-HKSCS",   "windows-949",
};

struct ByteOrderMark {
  std::string_view bytes;
  const char* encoding;
  bool stays = false;  // in the text
};

// UTF-32 first: its little-endian mark begins with UTF-16's.
constexpr std::array<ByteOrderMark, 5> kByteOrderMarks{{
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE"},
    {std::string_view("\xFE\xFF", 2), "UTF-16BE"},
    {std::string_view("\xEF\xBB\xBF", 3), "UTF-8", true},
}};

// How many characters two readings of as many characters differ in; none when their lengths
// differ.
std::optional<std::size_t> characters_apart(std::string_view one, std::string_view other) {
  std::size_t apart = 0;
  std::size_t at_one = 0;
  std::size_t at_other = 0;
  while (at_one < one.size() && at_other < other.size())
    apart += files::decode_utf8(one, at_one) != files::decode_utf8(other, at_other) ? 1 : 0;
  if (at_one < one.size() || at_other < other.size()) return std::nullopt;
  return apart;
}

// One candidate encoding and how the sample reads in it.
struct Candidate {
  std::string encoding;
  std::string text;
  ReadingLooks looks;
  bool detected = false;  // uchardet's guess
  bool expected = false;  // UTF-8, the guess or the platform's own page
  bool utf8 = false;
  std::size_t well_formed = 0;  // in UTF-8: multi-byte characters that are no stray bytes
  std::size_t strays = 0;       // in UTF-8: stray sequences
  std::size_t replaced = 0;     // U+FFFD put in (in UTF-8, for its stray sequences)

  // What the choice weighs, in bits: every character, the letters past ASCII as a language's,
  // each character out of place (a run of U+FFFD once), and each private-use or unassigned
  // one, as a letter no language explains; in UTF-8 each U+FFFD besides as a symbol.
  double cost() const {
    return (expected ? 0 : kRarePageBits) + static_cast<double>(looks.ascii) * kAsciiCharacterBits +
           looks.letters.bits + static_cast<double>(looks.others) * kOtherCharacterBits +
           static_cast<double>(looks.out_of_place + looks.unassigned) * files::kUnexplainedLetterBits +
           static_cast<double>(utf8 ? replaced : 0) * kOtherCharacterBits;
  }
};

struct Choice {
  std::string encoding;
  Reading reading = Reading::Sure;
};

bool same_encoding(std::string_view a, std::string_view b) {
  return ucnv_compareNames(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

class Candidates {
 public:
  explicit Candidates(std::string_view sample)
      : sample_(sample), seven_bit_(files::count_past_ascii(sample) == 0) {}

  void add(std::string_view encoding, bool detected) {
    if (encoding.empty()) return;
    auto converted = files::convert_to_utf8(sample_, std::string(encoding).c_str());
    // A page the detector names that cannot be read leaves every reading in doubt.
    if (!converted) {
      unreadable_guess_ = unreadable_guess_ || detected;
      return;
    }
    // Pages that read the sample alike are one reading.
    const bool utf8 = same_encoding(encoding, kUtf8);
    const bool expected = utf8 || detected || same_encoding(encoding, kWindows1252);
    for (Candidate& known : list_) {
      if (known.text != converted->text) continue;
      known.detected = known.detected || detected;
      known.expected = known.expected || expected;
      return;
    }
    const ReadingLooks looks = files::judge_reading(converted->text);
    // A page that has no character for a good share of the bytes is not the text's (UTF-8's
    // stray bytes are weighed as such).
    if (!utf8 && converted->replacements > kFewReplacements &&
        converted->replacements * kUnmappedShare > looks.past_ascii)
      return;
    const std::size_t strays = converted->replacements + converted->punctuation;
    // UTF-8 is a candidate only when the bytes hold some of its multi-byte characters.
    if (utf8 && looks.past_ascii == strays && !seven_bit_) return;
    const std::size_t well_formed = utf8 ? looks.past_ascii - strays : 0;
    // Nor when its stray sequences outnumber its characters: bytes of another page, in which
    // a few pairs are well-formed by chance.
    if (utf8 && !seven_bit_ && looks.broken_runs > well_formed && converted->replacements > kFewReplacements)
      return;
    list_.push_back({std::string(encoding), std::move(converted->text), looks, detected, expected, utf8,
                     well_formed, strays, converted->replacements});
  }

  bool seven_bit() const { return seven_bit_; }

  // The reading that costs least; on a tie the detector's, then the first added.
  Choice choose() const {
    if (list_.empty()) return {std::string(kWindows1252), Reading::Unsure};
    // Escapes the detector turned into characters, a few broken ones aside (a sample's cut
    // line), are its reading.
    const Candidate& first = list_.front();
    if (seven_bit_ && first.detected && first.looks.past_ascii > 0 &&
        first.looks.out_of_place * kManyReplacementsShare <= first.looks.past_ascii)
      return {first.encoding, is_sure(first) ? Reading::Sure : Reading::Unsure};
    // Well-formed UTF-8 throughout is UTF-8 (a U+FFFD it holds is a character like any
    // other): no other page reads it better by design, only by chance (and is then no more
    // sure).
    if (first.utf8 && first.strays == 0) return {first.encoding, is_sure(first) ? Reading::Sure : Reading::Unsure};
    const Candidate* best = &first;
    for (const Candidate& other : list_)
      if (other.cost() < best->cost() || (other.cost() == best->cost() && other.detected && !best->detected))
        best = &other;
    return {best->encoding, is_sure(*best) ? Reading::Sure : Reading::Unsure};
  }

 private:
  // Strong evidence: a clean reading of enough characters (for UTF-8, of well-formed
  // multi-byte characters no fewer than its stray bytes read as U+FFFD), which costs less by
  // a margin than every other reading that differs.
  bool is_sure(const Candidate& best) const {
    if (unreadable_guess_) return false;
    const ReadingLooks& looks = best.looks;
    // A page with no character for a byte is not the file's, or the file is damaged.
    if (!best.utf8 && best.replaced > 0) return false;
    if (looks.out_of_place * kCleanShare > looks.past_ascii) return false;
    if (best.utf8 && ((best.well_formed < kSureUtf8Characters && looks.in_latin_words == 0) ||
                      best.well_formed < best.replaced))
      return false;
    if (!best.utf8 && !seven_bit_ && looks.past_ascii < kSureCharsPastAscii) return false;
    // Nor is a page's reading of Latin letters that no one language writes together.
    if (!best.utf8 && !seven_bit_ && looks.script == USCRIPT_LATIN &&
        looks.letters.foreign * kForeignShare > looks.letters.letters)
      return false;
    // Seven-bit escapes read as UTF-8 are no evidence against the detector.
    if (seven_bit_) return true;
    return std::all_of(list_.begin(), list_.end(), [&](const Candidate& other) {
      if (&other == &best) return true;
      const double margin = other.cost() - best.cost();
      if (margin < kSureMarginBits) return false;
      if (best.detected) return true;
      const std::optional<std::size_t> disputed = characters_apart(best.text, other.text);
      return !disputed || margin >= kSureBitsPerDisputed * static_cast<double>(*disputed);
    });
  }

  std::string_view sample_;
  bool seven_bit_;
  bool unreadable_guess_ = false;
  std::vector<Candidate> list_;
};

Choice choose_encoding(std::string_view bytes) {
  const std::string sample = files::evidence_sample(bytes);
  if (sample.empty()) return {std::string(kUtf8), Reading::Sure};
  const std::string detected = files::detect_encoding(sample);
  Candidates candidates(sample);
  // Seven-bit text with escapes is the detector's to read first; else UTF-8 is.
  if (candidates.seven_bit()) {
    candidates.add(detected, true);
    candidates.add(kUtf8, false);
  } else {
    candidates.add(kUtf8, false);
    candidates.add(detected, true);
    for (const char* page : kCodePages) candidates.add(page, false);
  }
  return candidates.choose();
}

std::size_t count_chars_past_ascii(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) >= 0xC0; }));
}

// The text read in `encoding`; unsure besides when it holds a NUL or many U+FFFD.
DecodedText decoded(std::string_view bytes, std::string encoding, Reading reading, std::size_t keep_chars) {
  std::optional<Converted> converted = files::convert_to_utf8(bytes, encoding.c_str(), keep_chars);
  if (!converted) {
    encoding = std::string(kUtf8);
    converted = files::convert_to_utf8(bytes, encoding.c_str(), keep_chars);
    reading = Reading::Unsure;
  }
  if (!converted) return {{}, std::move(encoding), Reading::Unsure};
  const std::size_t replacements = converted->replacements;
  if (converted->nuls > 0 || (replacements > kFewReplacements &&
                              replacements * kManyReplacementsShare > count_chars_past_ascii(converted->text)))
    reading = Reading::Unsure;
  return {std::move(converted->text), std::move(encoding), reading};
}

}  // namespace

DecodedText decode_plain_text(std::string_view bytes, TextEnding ending, std::size_t keep_chars) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (bytes.substr(0, mark.bytes.size()) != mark.bytes) continue;
    const std::string_view text = mark.stays ? bytes : bytes.substr(mark.bytes.size());
    return decoded(text, mark.encoding, Reading::Sure, keep_chars);
  }
  if (const char* wide = files::wide_encoding_by_nuls(bytes))
    return decoded(bytes, wide, Reading::Sure, keep_chars);
  // A character cut in two by a read limit says nothing of the encoding.
  const std::string_view judged =
      ending == TextEnding::Cut ? bytes.substr(0, files::whole_utf8_prefix(bytes)) : bytes;
  Choice choice = choose_encoding(judged);
  return decoded(bytes, std::move(choice.encoding), choice.reading, keep_chars);
}

std::string decode_text_bytes(std::string_view bytes, TextEnding ending) {
  return decode_plain_text(bytes, ending).text;
}

}  // namespace ardel
