// Plain-text bytes to UTF-8: by byte-order mark; as UTF-16 when NULs fill every other byte;
// as UTF-8 when they are UTF-8 but for a few bytes; else in uchardet's guess, read by ICU.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "files/encoding_guess.hpp"
#include "files/files.hpp"
#include "files/icu_conversion.hpp"
#include "files/unicode_text.hpp"

namespace ardel {
namespace {

// UTF-16 without a mark: at least one code unit in this many has a NUL byte (the high byte
// of every ASCII character: spaces and digits in any script), on one side only, with at
// most one NUL on the other side for this many on that one.
constexpr std::size_t kUtf16NulShare = 8;
constexpr std::size_t kUtf16NulMargin = 16;
// A reading holds many U+FFFD when they are more than this many, and more than one in this
// many of the characters past ASCII.
constexpr std::size_t kFewReplacements = 4;
constexpr std::size_t kManyReplacementsShare = 16;
// Without a guess, a text counts as mostly ASCII when at most one byte in this many is not.
constexpr std::size_t kMostlyAsciiRatio = 4;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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

// The offset of the first byte past ASCII at or after `at`, eight bytes at a time.
std::size_t skip_ascii(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (std::uint64_t word = 0; at + sizeof word <= bytes.size(); at += sizeof word) {
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (at < bytes.size() && static_cast<std::uint8_t>(bytes[at]) < 0x80) ++at;
  return at;
}

// The bytes read as UTF-8, each ill-formed sequence as U+FFFD, with the count of the
// well-formed sequences of two to four bytes and of the ill-formed ones.
struct Utf8Reading {
  std::string text;
  std::size_t multibyte = 0;
  std::size_t ill_formed = 0;
};

// Whether a reading stops early (its text then partial) once the bytes are plainly in another
// encoding: this many ill-formed sequences, and this many times as many as well-formed ones.
enum class Stop { WhenPlainlyNotUtf8, Never };
constexpr std::size_t kPlainlyNotUtf8 = 256;
constexpr std::size_t kPlainlyNotUtf8Ratio = 8;

Utf8Reading read_as_utf8(std::string_view bytes, Stop stop) {
  Utf8Reading reading;
  reading.text.reserve(bytes.size() + 16);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t past_ascii = skip_ascii(bytes, at);
    reading.text.append(bytes.substr(at, past_ascii - at));
    at = past_ascii;
    if (at == bytes.size()) break;
    const std::size_t start = at;
    if (files::decode_utf8(bytes, at) >= 0) {
      ++reading.multibyte;
      reading.text.append(bytes.substr(start, at - start));
      continue;
    }
    reading.text.append(kReplacement);
    if (++reading.ill_formed >= kPlainlyNotUtf8 && reading.ill_formed > kPlainlyNotUtf8Ratio * reading.multibyte &&
        stop == Stop::WhenPlainlyNotUtf8)
      break;
  }
  return reading;
}

std::size_t count_past_ascii(std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char byte) { return static_cast<std::uint8_t>(byte) >= 0x80; }));
}

bool has_nul(std::string_view bytes) { return std::memchr(bytes.data(), 0, bytes.size()) != nullptr; }

// UTF-16 of either byte order told by where its NULs are; none when the NULs say nothing.
const char* utf16_without_mark(std::string_view bytes) {
  std::array<std::size_t, 2> nuls{};
  for (std::size_t at = 0; at < bytes.size(); ++at)
    if (bytes[at] == '\0') ++nuls[at % 2];
  const std::size_t units = bytes.size() / 2;
  const auto high_byte_is = [&](std::size_t side) {
    return nuls[side] * kUtf16NulShare >= units && nuls[1 - side] * kUtf16NulMargin <= nuls[side];
  };
  if (high_byte_is(1)) return "UTF-16LE";
  if (high_byte_is(0)) return "UTF-16BE";
  return nullptr;
}

bool is_many(std::size_t replacements, std::string_view bytes) {
  return replacements > kFewReplacements && replacements * kManyReplacementsShare > count_past_ascii(bytes);
}

DecodedText decoded(files::Converted converted, std::string encoding, std::string_view bytes,
                    files::Certainty certainty = files::Certainty::Sure) {
  const bool unsure = certainty == files::Certainty::Unsure || is_many(converted.replacements, bytes);
  return {std::move(converted.text), std::move(encoding), unsure ? Reading::Unsure : Reading::Sure};
}

DecodedText as_utf8(Utf8Reading reading, std::string_view bytes, files::Certainty certainty) {
  return decoded({std::move(reading.text), reading.ill_formed}, "UTF-8", bytes, certainty);
}

DecodedText decode_guessed(std::string_view bytes) {
  const files::EncodingGuess guess = files::guess_encoding(bytes);
  if (!guess.encoding.empty()) {
    if (auto text = files::convert_to_utf8(bytes, guess.encoding.c_str()))
      return decoded(std::move(*text), guess.encoding, bytes, guess.certainty);
  }
  // No guess, or one ICU cannot read: a text of a few accents in Windows-1252 loses least.
  if (count_past_ascii(bytes) * kMostlyAsciiRatio <= bytes.size()) {
    if (auto text = files::convert_to_utf8(bytes, "windows-1252"))
      return decoded(std::move(*text), "windows-1252", bytes, files::Certainty::Unsure);
  }
  return as_utf8(read_as_utf8(bytes, Stop::Never), bytes, files::Certainty::Unsure);
}

DecodedText decode_without_mark(std::string_view bytes, TextEnding ending) {
  if (has_nul(bytes)) {
    if (const char* encoding = utf16_without_mark(bytes)) {
      if (auto text = files::convert_to_utf8(bytes, encoding)) return decoded(std::move(*text), encoding, bytes);
    }
  }
  // A character cut in two by a read limit does not make the text any less UTF-8; it is one
  // U+FFFD at the end.
  const std::string_view whole =
      ending == TextEnding::Cut ? bytes.substr(0, files::whole_utf8_prefix(bytes)) : bytes;
  Utf8Reading reading = read_as_utf8(whole, Stop::WhenPlainlyNotUtf8);
  // UTF-8 with a few stray bytes stays UTF-8, judged on the whole text. Legacy text holds
  // well-formed UTF-8 sequences by chance, but far fewer than ill-formed ones.
  if (reading.multibyte >= reading.ill_formed) {
    if (whole.size() < bytes.size()) reading.text.append(kReplacement);
    return as_utf8(std::move(reading), bytes, files::Certainty::Sure);
  }
  return decode_guessed(bytes);
}

// A NUL is no character of any text: each becomes U+FFFD, and the reading is unsure.
void replace_nuls(DecodedText& decoded) {
  const std::string_view text = decoded.text;
  std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return;
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  std::size_t from = 0;
  for (; nul != std::string_view::npos; nul = text.find('\0', from)) {
    out.append(text.substr(from, nul - from)).append(kReplacement);
    from = nul + 1;
  }
  out.append(text.substr(from));
  decoded.text = std::move(out);
  decoded.reading = Reading::Unsure;
}

DecodedText decode(std::string_view bytes, TextEnding ending) {
  for (const ByteOrderMark& mark : kByteOrderMarks) {
    if (bytes.substr(0, mark.bytes.size()) != mark.bytes) continue;
    const std::string_view rest = bytes.substr(mark.bytes.size());
    if (auto text = files::convert_to_utf8(rest, mark.encoding))
      return decoded(std::move(*text), mark.encoding, rest);
  }
  // A UTF-8 mark declares the text UTF-8 whatever else it holds; the mark stays.
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
    return as_utf8(read_as_utf8(bytes, Stop::Never), bytes, files::Certainty::Sure);
  return decode_without_mark(bytes, ending);
}

}  // namespace

DecodedText decode_plain_text(std::string_view bytes, TextEnding ending) {
  DecodedText result = decode(bytes, ending);
  replace_nuls(result);
  return result;
}

std::string decode_text_bytes(std::string_view bytes, TextEnding ending) {
  return decode_plain_text(bytes, ending).text;
}

}  // namespace ardel
