// Plain-text bytes to UTF-8: by byte-order mark, as UTF-8 when they are UTF-8, else by
// ICU's charset detection, Windows-1252 or UTF-8 with replacement characters.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include "files/files.hpp"
#include "files/unicode_text.hpp"
#include "records/json_text.hpp"

namespace ardel {
namespace {

// The detector looks at this much of a text; more makes it slower, not surer.
constexpr std::size_t kDetectionSampleBytes = 256 * 1024;
// ICU's confidence (0 to 100) from which its guess is taken: for the words that hold
// bytes past ASCII alone, and for the whole sample. ASCII words (commands, names, numbers)
// match the n-grams of Latin languages and pull the whole sample's guess towards Latin-1,
// so the first guess is made without them.
constexpr std::int32_t kConfidentForWords = 25;
constexpr std::int32_t kConfidentForWhole = 50;
// Bytes that are not UTF-8 are still read as UTF-8 when its well-formed multi-byte
// sequences are at least this many times as many as the ill-formed ones.
constexpr std::size_t kUtf8Margin = 4;
// A text counts as mostly ASCII when at most one byte in this many is not.
constexpr std::size_t kMostlyAsciiRatio = 4;

struct ByteOrderMark {
  std::string_view bytes;
  const char* encoding;
};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// UTF-32 first: its little-endian mark begins with UTF-16's.
constexpr std::array<ByteOrderMark, 4> kByteOrderMarks{{
    {std::string_view("\xFF\xFE\x00\x00", 4), "UTF-32LE"},
    {std::string_view("\x00\x00\xFE\xFF", 4), "UTF-32BE"},
    {std::string_view("\xFF\xFE", 2), "UTF-16LE"},
    {std::string_view("\xFE\xFF", 2), "UTF-16BE"},
}};

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

struct DetectorCloser {
  void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};
using Detector = std::unique_ptr<UCharsetDetector, DetectorCloser>;

Converter open_converter(const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(encoding, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// The bytes in `encoding` as UTF-8, each ill-formed or unmapped sequence as U+FFFD; none
// when ICU has no converter of that name.
std::optional<std::string> convert_to_utf8(std::string_view bytes, const char* encoding) {
  Converter source = open_converter(encoding);
  Converter target = open_converter("UTF-8");
  if (!source || !target) return std::nullopt;
  std::string out;
  out.resize(bytes.size() + bytes.size() / 2 + 16);
  std::array<UChar, 1024> pivot{};
  UChar* pivot_source = pivot.data();
  UChar* pivot_target = pivot.data();
  const char* from = bytes.data();
  const char* const from_end = bytes.data() + bytes.size();
  std::size_t written = 0;
  bool first = true;
  while (true) {
    char* to = out.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(target.get(), source.get(), &to, out.data() + out.size(), &from, from_end, pivot.data(),
                   &pivot_source, &pivot_target, pivot.data() + pivot.size(), first, true, &status);
    first = false;
    written = static_cast<std::size_t>(to - out.data());
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() * 2);
      continue;
    }
    if (U_FAILURE(status)) return std::nullopt;
    break;
  }
  out.resize(written);
  return out;
}

// How the bytes look as UTF-8: sequences of two to four bytes that are well-formed, and
// ill-formed ones.
struct Utf8Tally {
  std::size_t multibyte = 0;
  std::size_t ill_formed = 0;
  std::size_t non_ascii_bytes = 0;
};

Utf8Tally tally_utf8(std::string_view bytes) {
  Utf8Tally tally;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    if (files::decode_utf8(bytes, at) < 0)
      ++tally.ill_formed;
    else if (at - start > 1)
      ++tally.multibyte;
  }
  tally.non_ascii_bytes = static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char byte) { return static_cast<std::uint8_t>(byte) >= 0x80; }));
  return tally;
}

bool is_unicode_encoding_name(std::string_view name) { return name.substr(0, 3) == "UTF"; }

// The words of the sample (split at ASCII white space, which no byte of a legacy
// multi-byte character is) that hold a byte past ASCII, joined by spaces.
std::string non_ascii_words(std::string_view sample) {
  std::string words;
  const auto is_space = [](char byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; };
  for (std::size_t at = 0; at < sample.size();) {
    while (at < sample.size() && is_space(sample[at])) ++at;
    const std::size_t start = at;
    bool past_ascii = false;
    for (; at < sample.size() && !is_space(sample[at]); ++at)
      past_ascii |= static_cast<std::uint8_t>(sample[at]) >= 0x80;
    if (!past_ascii) continue;
    if (!words.empty()) words.push_back(' ');
    words.append(sample.substr(start, at - start));
  }
  return words;
}

// ICU's guess for the sample when it is at least `confident` of it; Unicode encodings are
// left out, since their marks were looked for and the text is no UTF-8.
std::optional<std::string> detect_encoding(std::string_view sample, std::int32_t confident) {
  UErrorCode status = U_ZERO_ERROR;
  Detector detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return std::nullopt;
  ucsdet_setText(detector.get(), sample.data(), static_cast<std::int32_t>(sample.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || match == nullptr) return std::nullopt;
  const std::int32_t confidence = ucsdet_getConfidence(match, &status);
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || name == nullptr || confidence < confident) return std::nullopt;
  if (is_unicode_encoding_name(name)) return std::nullopt;
  // Latin-1 as the detector names it is read as its Windows superset, which gives the
  // bytes 0x80 to 0x9F their printable characters.
  if (std::string_view(name) == "ISO-8859-1") return std::string("windows-1252");
  return std::string(name);
}

std::string decode_legacy(std::string_view bytes) {
  const std::string_view sample = bytes.substr(0, kDetectionSampleBytes);
  // UTF-8 with a few stray bytes stays UTF-8. Legacy multi-byte text holds well-formed
  // UTF-8 sequences by chance, but far fewer than ill-formed ones.
  const Utf8Tally tally = tally_utf8(sample);
  if (tally.multibyte >= kUtf8Margin * tally.ill_formed) return to_valid_utf8(bytes);
  auto encoding = detect_encoding(non_ascii_words(sample), kConfidentForWords);
  if (!encoding) encoding = detect_encoding(sample, kConfidentForWhole);
  if (encoding) {
    if (auto text = convert_to_utf8(bytes, encoding->c_str())) return std::move(*text);
  }
  if (tally.non_ascii_bytes * kMostlyAsciiRatio <= sample.size()) {
    if (auto text = convert_to_utf8(bytes, "windows-1252")) return std::move(*text);
  }
  return to_valid_utf8(bytes);
}

}  // namespace

std::string decode_text_bytes(std::string_view bytes, TextEnding ending) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (bytes.substr(0, mark.bytes.size()) != mark.bytes) continue;
    if (auto text = convert_to_utf8(bytes.substr(mark.bytes.size()), mark.encoding)) return std::move(*text);
  }
  // A UTF-8 mark declares the text UTF-8 whatever else it holds; the mark stays.
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return to_valid_utf8(bytes);
  // A character cut in two by a read limit does not make the text any less UTF-8.
  const std::string_view whole =
      ending == TextEnding::Cut ? bytes.substr(0, files::whole_utf8_prefix(bytes)) : bytes;
  if (files::is_valid_utf8(whole)) return whole.size() == bytes.size() ? std::string(bytes) : to_valid_utf8(bytes);
  return decode_legacy(bytes);
}

}  // namespace ardel
