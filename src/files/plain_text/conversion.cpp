#include "files/plain_text/conversion.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf8.h>

#include "files/plain_text/sample.hpp"
#include "files/plain_text/single_byte_pages.hpp"
#include "files/unicode_text.hpp"

namespace ardel::files {
namespace {

// The bytes are converted this many at a time, so that the conversion can stop at the
// text kept.
constexpr std::size_t kSliceBytes = 64 * 1024;
// A byte becomes at most this many bytes of UTF-8 (one UTF-16 unit, or U+FFFD).
constexpr std::size_t kMostBytesPerByte = 3;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr char32_t kReplacementChar = 0xFFFD;

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(encoding, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Windows-1252's characters at 0x80 to 0x9F; 0 where it has none.
constexpr std::array<UChar, 32> kWindows1252High{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct Counts {
  Converted* converted;
  bool utf8;
  const char* last_end = nullptr;  // where the last ill-formed sequence ended
};

// ICU's own substitute is the code page's substitution character for unmapped sequences
// (U+001A in several), which the text's normalisation would drop without a trace. In UTF-8,
// a single stray byte that Windows-1252 has a character for is that character, unless it
// follows another ill-formed sequence (a broken character's rest, not a pasted one).
void write_replacement(const void* context, UConverterToUnicodeArgs* args, const char* bytes, std::int32_t length,
                       UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  auto& counts = *static_cast<Counts*>(const_cast<void*>(context));
  const bool follows_another = counts.last_end != nullptr && args->source - length == counts.last_end;
  counts.last_end = args->source;
  if (counts.utf8 && length == 1 && !follows_another) {
    const auto byte = static_cast<std::uint8_t>(bytes[0]);
    if (byte >= 0x80 && byte <= 0x9F && kWindows1252High[byte - 0x80] != 0) {
      ucnv_cbToUWriteUChars(args, &kWindows1252High[byte - 0x80], 1, 0, status);
      ++counts.converted->punctuation;
      return;
    }
  }
  static constexpr UChar kReplacementUnit = kReplacementChar;
  ucnv_cbToUWriteUChars(args, &kReplacementUnit, 1, 0, status);
  ++counts.converted->replacements;
}

// No text holds NULs, nor (but in UTF-8) C1 control characters: in a code page's output they
// are bytes it leaves undefined (Windows-1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D) or bytes a
// guessed ISO-8859 part does not use. Each becomes U+FFFD, in the text from `from` on.
void replace_controls(Converted& converted, std::size_t from, bool utf8) {
  // The length of the NUL or C1 control character at `at`, or 0.
  const auto control_at = [utf8](std::string_view text, std::size_t at) -> std::size_t {
    if (text[at] == '\0') return 1;
    if (utf8 || text[at] != '\xC2' || at + 1 >= text.size()) return 0;
    const auto next = static_cast<std::uint8_t>(text[at + 1]);
    return next >= 0x80 && next <= 0x9F ? 2 : 0;
  };
  std::string& text = converted.text;
  // The first one is looked for by the bytes they begin with, NUL and 0xC2.
  const std::string_view view(text);
  std::size_t at = view.find('\0', from);
  for (std::size_t lead = utf8 ? std::string_view::npos : view.find('\xC2', from); lead < at;
       lead = view.find('\xC2', lead + 1)) {
    if (control_at(view, lead) != 0) {
      at = lead;
      break;
    }
  }
  if (at >= text.size()) return;
  const std::string rest = text.substr(at);
  text.resize(at);
  for (std::size_t in = 0; in < rest.size();) {
    const std::size_t length = control_at(rest, in);
    if (length == 0) {
      text.push_back(rest[in++]);
      continue;
    }
    text.append(kReplacement);
    ++converted.replacements;
    converted.nuls += rest[in] == '\0' ? 1 : 0;
    in += length;
  }
}

void append_utf8(std::string& text, char32_t c) {
  std::array<char, U8_MAX_LENGTH> encoded{};
  std::size_t length = 0;
  U8_APPEND_UNSAFE(encoded.data(), length, c);
  text.append(encoded.data(), length);
}

// ICU's ISO-2022-KR reads six KS X 1001 characters by IBM's table, which no other reader of
// the set follows: its own EUC-KR and CP949, iconv and Unicode's mapping read them as these.
struct Twin {
  char32_t ibm;
  char32_t standard;
};
constexpr std::array<Twin, 6> kKsX1001Twins{{
    {0x30FB, 0x00B7},  // middle dot
    {0x2010, 0x00AD},  // hyphen
    {0x2014, 0x2015},  // dash
    {0x301C, 0x223C},  // tilde operator
    {0x02DC, 0xFF5E},  // wave dash
    {0x25C9, 0x2299},  // circled dot
}};

bool is_iso_2022_kr(UConverter* converter) {
  UErrorCode status = U_ZERO_ERROR;
  const char* name = ucnv_getName(converter, &status);
  return U_SUCCESS(status) && ucnv_getType(converter) == UCNV_ISO_2022 &&
         std::string_view(name).find("locale=ko") != std::string_view::npos;
}

// The text from `from` on with each of IBM's readings as the standard's (none of which IBM's
// table gives).
void read_ks_x_1001_as_standard(std::string& text, std::size_t from) {
  std::string rest;
  bool changed = false;
  for (std::size_t at = from; at < text.size();) {
    const std::size_t start = at;
    const std::int32_t c = decode_utf8(text, at);
    const auto* twin = std::find_if(kKsX1001Twins.begin(), kKsX1001Twins.end(),
                                    [c](const Twin& pair) { return static_cast<std::int32_t>(pair.ibm) == c; });
    if (twin == kKsX1001Twins.end()) {
      rest.append(text, start, at - start);
      continue;
    }
    append_utf8(rest, twin->standard);
    changed = true;
  }
  if (changed) text.replace(from, std::string::npos, rest);
}

// Whether the bytes are well-formed UTF-8, ASCII skipped eight bytes at a time.
bool is_well_formed(std::string_view bytes) {
  for (std::size_t at = skip_ascii(bytes, 0); at < bytes.size(); at = skip_ascii(bytes, at))
    if (decode_utf8(bytes, at) < 0) return false;
  return true;
}

// Characters in the text from `from` on that the normalisation surely keeps.
std::size_t count_kept(std::string_view text, std::size_t from) {
  std::size_t kept = 0;
  for (std::size_t at = from; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    if (byte < 0x80) {
      kept += byte > 0x20 ? 1 : 0;
      ++at;
      continue;
    }
    const std::int32_t c = decode_utf8(text, at);
    kept += c >= 0 && !is_white_space(static_cast<char32_t>(c)) ? 1 : 0;
  }
  return kept;
}

// A page read by its table, a slice at a time as ICU's are.
Converted convert_by_table(std::string_view bytes, const ByteTable& table, std::size_t keep_chars) {
  Converted result;
  std::string& out = result.text;
  if (keep_chars == kWholeText) out.reserve(bytes.size() * kMostBytesPerByte + 16);
  std::size_t kept = 0;
  for (std::size_t from = 0; from < bytes.size(); from += kSliceBytes) {
    const std::size_t before = out.size();
    for (const char byte : bytes.substr(from, kSliceBytes)) {
      const char32_t c = table[static_cast<std::uint8_t>(byte)];
      result.replacements += c == kReplacementChar ? 1 : 0;
      append_utf8(out, c);
    }
    replace_controls(result, before, false);
    if (keep_chars != kWholeText && (kept += count_kept(out, before)) > keep_chars) break;
  }
  return result;
}

}  // namespace

std::optional<Converted> convert_to_utf8(std::string_view bytes, const char* encoding, std::size_t keep_chars) {
  Converter source = open_converter(encoding);
  if (!source) {
    if (const ByteTable* table = single_byte_page(encoding)) return convert_by_table(bytes, *table, keep_chars);
    return std::nullopt;
  }
  Converter target = open_converter("UTF-8");
  if (!target) return std::nullopt;
  Converted result;
  const bool utf8 = ucnv_getType(source.get()) == UCNV_UTF8;
  const bool korean_escapes = is_iso_2022_kr(source.get());
  Counts counts{&result, utf8};
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(source.get(), write_replacement, &counts, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string& out = result.text;
  // The whole text never outgrows this, so it is never copied to a larger buffer; the
  // capacity past the text stays untouched address space, no memory.
  if (keep_chars == kWholeText) out.reserve(bytes.size() * kMostBytesPerByte + 16);
  // Each slice is converted into this buffer and appended: the text grows by what it holds.
  std::string slice_text(std::min(bytes.size(), kSliceBytes) * kMostBytesPerByte + 16, '\0');
  std::array<UChar, 1024> pivot{};
  UChar* pivot_source = pivot.data();
  UChar* pivot_target = pivot.data();
  const char* from = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  std::size_t kept = 0;
  bool first = true;
  while (true) {
    const char* slice_end = end - from > static_cast<std::ptrdiff_t>(kSliceBytes) ? from + kSliceBytes : end;
    const bool last = slice_end == end;
    const std::size_t before = out.size();
    if (utf8) {
      // Slices of UTF-8 end between characters; a well-formed one is already the text.
      const std::string_view slice(from, static_cast<std::size_t>(slice_end - from));
      if (!last) slice_end = from + whole_utf8_prefix(slice);
      const std::string_view whole(from, static_cast<std::size_t>(slice_end - from));
      if (is_well_formed(whole)) {
        out.append(whole);
        from = slice_end;
        replace_controls(result, before, utf8);
        if (last) break;
        if (keep_chars != kWholeText && (kept += count_kept(out, before)) > keep_chars) break;
        continue;
      }
    }
    do {
      char* to = slice_text.data();
      status = U_ZERO_ERROR;
      ucnv_convertEx(target.get(), source.get(), &to, slice_text.data() + slice_text.size(), &from, slice_end,
                     pivot.data(), &pivot_source, &pivot_target, pivot.data() + pivot.size(), first, last || utf8,
                     &status);
      first = false;
      out.append(slice_text.data(), static_cast<std::size_t>(to - slice_text.data()));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    if (U_FAILURE(status)) return std::nullopt;
    if (korean_escapes) read_ks_x_1001_as_standard(out, before);
    replace_controls(result, before, utf8);
    if (last) break;
    if (keep_chars != kWholeText) {
      kept += count_kept(out, before);
      if (kept > keep_chars) break;
    }
  }
  return result;
}

}  // namespace ardel::files
