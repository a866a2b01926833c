#include "files/plain_text/detector.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include <uchardet/uchardet.h>

namespace ardel::files {
namespace {

struct DetectorDeleter {
  void operator()(uchardet* detector) const { uchardet_delete(detector); }
};
using Detector = std::unique_ptr<uchardet, DetectorDeleter>;

struct ReadAs {
  std::string_view detected;  // uchardet's name
  const char* icu;            // ICU's
};

// Names read as a superset, as browsers do: Latin-1 and Latin-5 as their Windows code
// pages; EUC-KR (uchardet says UHC for both) as CP949; KOI8-R as KOI8-U, which adds the
// Ukrainian letters in place of a few box-drawing characters. EUC-JP as the Unix tools read
// it, and ISO-2022-KR with ASCII's backslash (ICU's own name reads it as a won sign).
constexpr std::array<ReadAs, 7> kSupersets{{
    {"ISO-8859-1", "windows-1252"},
    {"ISO-8859-9", "windows-1254"},
    {"UHC", "windows-949"},
    {"EUC-KR", "windows-949"},
    {"KOI8-R", "KOI8-U"},
    {"EUC-JP", kEucJp},
    {"ISO-2022-KR", "ISO_2022,locale=ko,version=1"},
}};

// ISO-8859 parts have no characters at 0x80 to 0x9F; bytes there mean the Windows code page
// of the same script, which uchardet does not tell from the part.
constexpr std::array<ReadAs, 4> kWindowsForControlBytes{{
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

std::string icu_name(std::string_view detected, std::string_view sample) {
  for (const ReadAs& name : kSupersets)
    if (name.detected == detected) return name.icu;
  for (const ReadAs& name : kWindowsForControlBytes)
    if (name.detected == detected && has_c1_bytes(sample)) return name.icu;
  return std::string(detected);
}

}  // namespace

std::string detect_encoding(std::string_view sample) {
  Detector detector(uchardet_new());
  if (!detector) return {};
  // It fails only when out of memory.
  if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const std::string_view detected = uchardet_get_charset(detector.get());
  // uchardet knows no MacRoman and names Mac Central European for it, a page far rarer: no
  // guess of a page.
  if (detected.empty() || detected == "MAC-CENTRALEUROPE") return {};
  return icu_name(detected, sample);
}

}  // namespace ardel::files
