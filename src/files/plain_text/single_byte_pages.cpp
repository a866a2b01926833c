/*
 * Puts each of the 256 byte values through iconv and hands out a pointer to the resulting table.
 * Names are matched first by ICU's lenient comparison; any other name gives null without reaching
 * iconv. The first match builds the table, and its outcome, failure included, is kept until the
 * program ends.
 */
#include "files/plain_text/single_byte_pages.hpp"

#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

#include <iconv.h>
#include <unicode/ucnv.h>

namespace ardel::files {
namespace {

constexpr const char* kIso885916 = "ISO-8859-16";
constexpr char32_t kReplacementChar = 0xFFFD;

struct IconvCloser {
  void operator()(iconv_t handle) const { iconv_close(handle); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Each byte converted alone: a single-byte page's character depends on nothing before it.
std::optional<ByteTable> read_table(const char* encoding) {
  const iconv_t opened = iconv_open("UTF-32LE", encoding);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's own failure value
  if (opened == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Owned only after the check above: the failure value is not null, so the closer would pass it
  // to iconv_close.
  const Iconv converter(opened);
  ByteTable table{};
  for (unsigned value = 0; value < table.size(); ++value) {
    char byte = static_cast<char>(value);
    std::array<unsigned char, 8> unit{};
    char* in = &byte;
    std::size_t in_left = 1;
    auto* out = reinterpret_cast<char*>(unit.data());
    std::size_t out_left = unit.size();
    // Clears any state the byte before left behind, so that each conversion starts afresh.
    iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = iconv(converter.get(), &in, &in_left, &out, &out_left);
    if (done == static_cast<std::size_t>(-1)) {
      // A byte the page leaves undefined; any other failure means it is no single-byte page.
      if (errno != EILSEQ) return std::nullopt;
      table[value] = kReplacementChar;
    } else if (unit.size() - out_left == 4) {
      // Lowest byte first: 19 02 00 00 gives 0x19 | 0x200 = U+0219. The top byte is widened to
      // unsigned so that its shift cannot overflow an int.
      table[value] = static_cast<char32_t>(unit[0] | unit[1] << 8 | unit[2] << 16 |
                                           static_cast<std::uint32_t>(unit[3]) << 24);
    } else {
      return std::nullopt;
    }
  }
  return table;
}

}  // namespace

const ByteTable* single_byte_page(const char* encoding) {
  if (ucnv_compareNames(encoding, kIso885916) != 0) return nullptr;
  static const std::optional<ByteTable> iso_8859_16 = read_table(kIso885916);
  return iso_8859_16 ? &*iso_8859_16 : nullptr;
}

}  // namespace ardel::files
