#include "files/plain_text/wide_units.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace ardel::files {
namespace {

// A long file is judged on this many blocks of this many bytes spread over it.
constexpr std::size_t kBlocks = 16;
constexpr std::size_t kBlockBytes = 4096;
// UTF-16: at least one code unit in this many has a NUL byte (the high byte of every ASCII
// character: spaces and digits in any script), on one side only, with at most one NUL on the
// other side for this many on that one.
constexpr std::size_t kUtf16NulShare = 8;
constexpr std::size_t kUtf16NulMargin = 16;
// UTF-32: all but one unit in this many is a Unicode scalar value, the NUL (U+0000) aside.
constexpr std::size_t kUtf32StrayShare = 64;

// The counts over the judged bytes: NULs at each place of a four-byte unit, and units that
// are scalar values (not NUL) read in either byte order.
struct NulCounts {
  std::array<std::size_t, 4> nuls{};
  std::size_t units = 0;
  std::size_t scalars_le = 0;
  std::size_t scalars_be = 0;
  std::size_t nul_units = 0;

  void add(std::string_view block) {
    for (std::size_t at = 0; at < block.size(); ++at)
      if (block[at] == '\0') ++nuls[at % 4];
    for (std::size_t at = 0; at + 4 <= block.size(); at += 4) {
      std::array<std::uint8_t, 4> b{};
      std::memcpy(b.data(), block.data() + at, 4);
      ++units;
      const std::uint32_t le = b[0] | (b[1] << 8U) | (b[2] << 16U) | (static_cast<std::uint32_t>(b[3]) << 24U);
      const std::uint32_t be = b[3] | (b[2] << 8U) | (b[1] << 16U) | (static_cast<std::uint32_t>(b[0]) << 24U);
      if (le == 0) ++nul_units;
      if (is_scalar(le)) ++scalars_le;
      if (is_scalar(be)) ++scalars_be;
    }
  }

  static bool is_scalar(std::uint32_t c) { return c != 0 && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }
};

NulCounts count_nuls(std::string_view bytes) {
  NulCounts counts;
  if (bytes.size() <= kBlocks * kBlockBytes) {
    counts.add(bytes.substr(0, bytes.size() / 4 * 4));
    return counts;
  }
  const std::size_t step = bytes.size() / kBlocks / 4 * 4;
  for (std::size_t index = 0; index < kBlocks; ++index) counts.add(bytes.substr(index * step, kBlockBytes));
  return counts;
}

bool is_utf32(const NulCounts& counts, std::size_t scalars) {
  const std::size_t text_units = counts.units - counts.nul_units;
  return text_units > 0 && (text_units - scalars) * kUtf32StrayShare <= text_units;
}

}  // namespace

const char* wide_encoding_by_nuls(std::string_view bytes) {
  if (std::memchr(bytes.data(), 0, bytes.size()) == nullptr) return nullptr;
  const NulCounts counts = count_nuls(bytes);
  if (is_utf32(counts, counts.scalars_le)) return "UTF-32LE";
  if (is_utf32(counts, counts.scalars_be)) return "UTF-32BE";
  const std::array<std::size_t, 2> nuls{counts.nuls[0] + counts.nuls[2], counts.nuls[1] + counts.nuls[3]};
  const std::size_t units = counts.units * 2;
  const auto high_byte_is = [&](std::size_t side) {
    return nuls[side] * kUtf16NulShare >= units && nuls[1 - side] * kUtf16NulMargin <= nuls[side];
  };
  if (high_byte_is(1)) return "UTF-16LE";
  if (high_byte_is(0)) return "UTF-16BE";
  return nullptr;
}

}  // namespace ardel::files
