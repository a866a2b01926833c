#include "files/encoding_guess.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include <uchardet/uchardet.h>

#include "files/mac_roman_check.hpp"

namespace ardel::files {
namespace {

// uchardet reads a few megabytes a second; it is shown the lines that hold bytes past ASCII
// (the ASCII lines tell nothing about a code page), this many bytes of them at most.
constexpr std::size_t kSampleBytes = 16 * 1024;
// Fewer bytes past ASCII than this are too few for any detector to tell code pages apart
// (a few Big5 or CP949 characters read as well in others).
constexpr std::size_t kSureBytesPastAscii = 16;

struct DetectorDeleter {
  void operator()(uchardet* detector) const { uchardet_delete(detector); }
};
using Detector = std::unique_ptr<uchardet, DetectorDeleter>;

struct Reading {
  std::string_view detected;  // uchardet's name
  const char* read_as;        // ICU's
};

// Names read as a superset, as browsers do: Latin-1 and Latin-5 as their Windows code
// pages; EUC-KR (uchardet says UHC for both) as CP949; KOI8-R as KOI8-U, which adds the
// Ukrainian letters in place of a few box-drawing characters. And Mac Central European as
// MacRoman: uchardet knows no MacRoman and gives that answer for it, while Central
// European Mac text is rare (Czech and Polish come as Windows-1250 or ISO-8859-2).
constexpr std::array<Reading, 6> kReadAs{{
    {"ISO-8859-1", "windows-1252"},
    {"ISO-8859-9", "windows-1254"},
    {"UHC", "windows-949"},
    {"EUC-KR", "windows-949"},
    {"KOI8-R", "KOI8-U"},
    {"MAC-CENTRALEUROPE", "macintosh"},
}};

// ISO-8859 parts have no characters at 0x80 to 0x9F; bytes there mean the Windows code page
// of the same script, which uchardet does not tell from the part.
constexpr std::array<Reading, 4> kWindowsForControlBytes{{
    {"ISO-8859-2", "windows-1250"},
    {"ISO-8859-7", "windows-1253"},
    {"ISO-8859-13", "windows-1257"},
    {"ISO-8859-15", "windows-1252"},
}};

bool is_past_ascii(char byte) { return static_cast<std::uint8_t>(byte) >= 0x80; }

bool has_c1_bytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
    const auto value = static_cast<std::uint8_t>(byte);
    return value >= 0x80 && value <= 0x9F;
  });
}

std::size_t count_past_ascii(std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), is_past_ascii));
}

// The whole lines of the text that hold a byte past ASCII, up to kSampleBytes of them.
std::string sample_of(std::string_view bytes) {
  std::string sample;
  for (std::size_t start = 0; start < bytes.size() && sample.size() < kSampleBytes;) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string_view::npos ? bytes.size() : end + 1;
    const std::string_view line = bytes.substr(start, end - start);
    if (std::any_of(line.begin(), line.end(), is_past_ascii))
      sample.append(line.substr(0, kSampleBytes - sample.size()));
    start = end;
  }
  return sample;
}

std::string icu_name(std::string_view detected, std::string_view bytes) {
  for (const Reading& reading : kReadAs)
    if (reading.detected == detected) return reading.read_as;
  for (const Reading& reading : kWindowsForControlBytes)
    if (reading.detected == detected && has_c1_bytes(bytes)) return reading.read_as;
  return std::string(detected);
}

}  // namespace

EncodingGuess guess_encoding(std::string_view bytes) {
  Detector detector(uchardet_new());
  if (!detector) return {};
  const std::string sample = sample_of(bytes);
  // It fails only when out of memory.
  if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const std::string_view detected = uchardet_get_charset(detector.get());
  if (detected.empty()) return {};
  EncodingGuess guess;
  guess.encoding = icu_name(detected, bytes);
  if (is_latin_code_page(guess.encoding) && reads_better_as_mac_roman(sample, guess.encoding.c_str()))
    guess.encoding = "macintosh";
  guess.certainty = count_past_ascii(sample) < kSureBytesPastAscii ? Certainty::Unsure : Certainty::Sure;
  return guess;
}

}  // namespace ardel::files
