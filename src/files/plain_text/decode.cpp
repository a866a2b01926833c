// Plain-text bytes to UTF-8, in one decision by the evidence of the whole file: a byte-order
// mark; UTF-16 or UTF-32 by their NULs; else the reading that looks best of UTF-8, uchardet's
// guess, Windows-1252 and MacRoman (which uchardet does not know), weighed on a fair sample of
// the file. Decoded by ICU.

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
// chance, rarely more), or one Latin letter within an ASCII word ("café").
constexpr std::size_t kSureUtf8Characters = 3;
constexpr std::size_t kCleanShare = 200;
// A reading other than the detector's wins for sure by this many fewer characters out of place
// than every other; UTF-8 by as many.
constexpr std::size_t kSureMargin = 2;
// A decoded text holds many U+FFFD when they are more than this many, and more than one in
// this many of its characters past ASCII.
constexpr std::size_t kFewReplacements = 4;
constexpr std::size_t kManyReplacementsShare = 16;

constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kWindows1252 = "windows-1252";
constexpr std::string_view kMacRoman = "macintosh";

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

// One candidate encoding and how the sample reads in it.
struct Candidate {
  std::string encoding;
  std::string text;
  ReadingLooks looks;
  bool detected = false;        // uchardet's guess
  std::size_t well_formed = 0;  // in UTF-8: multi-byte characters that are no stray bytes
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
    for (Candidate& known : list_) {
      if (!same_encoding(known.encoding, encoding)) continue;
      known.detected = known.detected || detected;
      return;
    }
    auto converted = files::convert_to_utf8(sample_, std::string(encoding).c_str());
    if (!converted) return;
    const ReadingLooks looks = files::judge_reading(converted->text);
    // UTF-8 is a candidate only when the bytes hold some of its multi-byte characters.
    if (same_encoding(encoding, kUtf8) && looks.past_ascii == converted->replacements + converted->punctuation &&
        !seven_bit_)
      return;
    const std::size_t well_formed = looks.past_ascii - converted->replacements - converted->punctuation;
    list_.push_back({std::string(encoding), std::move(converted->text), looks, detected, well_formed});
  }

  bool seven_bit() const { return seven_bit_; }

  // The reading with the fewest characters out of place; the first added on a tie, but that
  // Windows-1252, the platform's own, wins a tie with a guess of the same script.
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
    if (same_encoding(first.encoding, kUtf8) && first.well_formed == first.looks.past_ascii)
      return {first.encoding, is_sure(first) ? Reading::Sure : Reading::Unsure};
    auto best = std::min_element(list_.begin(), list_.end(), [](const Candidate& a, const Candidate& b) {
      return a.looks.out_of_place < b.looks.out_of_place;
    });
    for (auto other = list_.begin(); other != list_.end(); ++other)
      if (best->detected && same_encoding(other->encoding, kWindows1252) &&
          other->looks.out_of_place == best->looks.out_of_place && other->looks.script == best->looks.script)
        best = other;
    return {best->encoding, is_sure(*best) ? Reading::Sure : Reading::Unsure};
  }

 private:
  // Strong evidence: a clean reading of enough characters (or, for UTF-8, of well-formed
  // multi-byte characters that read far worse in the others), beating each other reading
  // that differs by a margin, but for the detector's guess over Windows-1252.
  bool is_sure(const Candidate& best) const {
    const ReadingLooks& looks = best.looks;
    const bool utf8 = same_encoding(best.encoding, kUtf8);
    // In UTF-8 each U+FFFD is a stray sequence of the file, never a character a page lacks.
    const std::size_t out_of_place = utf8 ? looks.out_of_place : looks.out_of_place - looks.broken;
    if (out_of_place * kCleanShare > looks.past_ascii) return false;
    if (utf8 && best.well_formed < kSureUtf8Characters && looks.in_latin_words == 0) return false;
    if (!utf8 && !seven_bit_ && looks.past_ascii < kSureCharsPastAscii) return false;
    for (const Candidate& other : list_) {
      if (&other == &best || other.text == best.text) continue;
      // Seven-bit escapes read as UTF-8 are no evidence against the detector, nor a reading in
      // another script: it tells scripts apart. Not the pages of one script: there it must read
      // better.
      const bool needs_margin = utf8 || !best.detected || (same_encoding(other.encoding, kUtf8) && !seven_bit_);
      if (needs_margin && other.looks.out_of_place < looks.out_of_place + kSureMargin && !seven_bit_) return false;
      if (other.looks.script == looks.script && other.looks.out_of_place <= looks.out_of_place) return false;
    }
    return true;
  }

  std::string_view sample_;
  bool seven_bit_;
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
    candidates.add(kWindows1252, false);
    candidates.add(kMacRoman, false);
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
