#include "files/icu_conversion.hpp"

#include <array>
#include <cstdint>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace ardel::files {
namespace {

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

// ICU's own substitute is the code page's substitution character for unmapped sequences
// (U+001A in several), which the text's normalisation would drop without a trace.
void write_replacement(const void* context, UConverterToUnicodeArgs* args, const char* /*bytes*/,
                       std::int32_t /*length*/, UConverterCallbackReason reason, UErrorCode* status) {
  if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  static constexpr UChar kReplacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &kReplacement, 1, 0, status);
  ++*static_cast<std::size_t*>(const_cast<void*>(context));
}

// The byte offset of the next C1 control character (U+0080 to U+009F: 0xC2 and a byte from
// 0x80 to 0x9F) at or after `from`, or npos.
std::size_t find_c1_control(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('\xC2', from); at != std::string_view::npos; at = text.find('\xC2', at + 1)) {
    const auto next = at + 1 < text.size() ? static_cast<std::uint8_t>(text[at + 1]) : 0;
    if (next >= 0x80 && next <= 0x9F) return at;
  }
  return std::string_view::npos;
}

// No text holds C1 control characters: in a code page's output they are bytes it leaves
// undefined (Windows-1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D) or bytes a guessed ISO-8859 part
// does not use. Each becomes U+FFFD.
void replace_c1_controls(Converted& converted) {
  const std::string_view text = converted.text;
  std::size_t control = find_c1_control(text, 0);
  if (control == std::string_view::npos) return;
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t from = 0;
  for (; control != std::string_view::npos; control = find_c1_control(text, from)) {
    out.append(text.substr(from, control - from)).append("\xEF\xBF\xBD");
    ++converted.replacements;
    from = control + 2;
  }
  out.append(text.substr(from));
  converted.text = std::move(out);
}

}  // namespace

std::optional<Converted> convert_to_utf8(std::string_view bytes, const char* encoding) {
  Converter source = open_converter(encoding);
  Converter target = open_converter("UTF-8");
  if (!source || !target) return std::nullopt;
  Converted result;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(source.get(), write_replacement, &result.replacements, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string& out = result.text;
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
    status = U_ZERO_ERROR;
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
  replace_c1_controls(result);
  return result;
}

}  // namespace ardel::files
