#include "files/encoding_guess.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include <uchardet/uchardet.h>

namespace ardel::files {
namespace {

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
// Ukrainian letters in place of a few box-drawing characters.
constexpr std::array<Reading, 5> kSupersets{{
    {"ISO-8859-1", "windows-1252"},
    {"ISO-8859-9", "windows-1254"},
    {"UHC", "windows-949"},
    {"EUC-KR", "windows-949"},
    {"KOI8-R", "KOI8-U"},
}};

// ISO-8859 parts have no characters at 0x80 to 0x9F; bytes there mean the Windows code page
// of the same script, which uchardet does not tell from the part.
constexpr std::array<Reading, 4> kWindowsForControlBytes{{
    {"ISO-8859-2", "windows-1250"},
    {"ISO-8859-7", "windows-1253"},
    {"ISO-8859-13", "windows-1257"},
    {"ISO-8859-15", "windows-1252"},
}};

bool has_c1_bytes(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](char byte) {
    const auto value = static_cast<std::uint8_t>(byte);
    return value >= 0x80 && value <= 0x9F;
  });
}

std::size_t count_past_ascii(std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char byte) { return static_cast<std::uint8_t>(byte) >= 0x80; }));
}

std::string icu_name(std::string_view detected, std::string_view bytes) {
  for (const Reading& reading : kSupersets)
    if (reading.detected == detected) return reading.read_as;
  for (const Reading& reading : kWindowsForControlBytes)
    if (reading.detected == detected && has_c1_bytes(bytes)) return reading.read_as;
  return std::string(detected);
}

}  // namespace

EncodingGuess guess_encoding(std::string_view bytes) {
  Detector detector(uchardet_new());
  if (!detector) return {};
  // It fails only when out of memory.
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const std::string_view detected = uchardet_get_charset(detector.get());
  if (detected.empty()) return {};
  EncodingGuess guess;
  guess.encoding = icu_name(detected, bytes);
  guess.certainty = count_past_ascii(bytes) < kSureBytesPastAscii ? Certainty::Unsure : Certainty::Sure;
  return guess;
}

}  // namespace ardel::files
