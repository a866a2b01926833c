// Fingerprints are stored, so the exact digits matter. The expected values come from an
// independent SipHash-1-3 reference (zero key) run over the texts each closed by 0xFF.

#include <gtest/gtest.h>

#include <vector>

#include "files/case_name.hpp"
#include "files/files.hpp"

namespace ardel {
namespace {

struct FingerprintCase {
  const char* name;
  // A list and not one joined text, because the borders between texts are part of what is hashed.
  std::vector<std::string> texts;
  const char* digits;
};

class FingerprintTest : public ::testing::TestWithParam<FingerprintCase> {};

TEST_P(FingerprintTest, GivesTheReferenceDigits) {
  EXPECT_EQ(content_fingerprint(GetParam().texts), GetParam().digits);
  // The views point into the parameter's own strings, which outlive them. Both forms of the call
  // must agree, or stored fingerprints would depend on the caller's string type.
  std::vector<std::string_view> views(GetParam().texts.begin(), GetParam().texts.end());
  EXPECT_EQ(content_fingerprint(views), GetParam().digits);
}

// AbThenC and AThenBc hold the same letters, and only the place of the closing bytes sets them
// apart. SipHash takes eight bytes at a time: seven and the closing byte fill one block, while
// eight and the closing byte make nine and spill over.
INSTANTIATE_TEST_SUITE_P(
    Vectors, FingerprintTest,
    ::testing::Values(FingerprintCase{"Abc", {"abc"}, "ef09e0f4895a251d"},
                      FingerprintCase{"EmptyList", {}, "d1fba762150c532c"},
                      FingerprintCase{"OneEmptyText", {""}, "30406ea523c53def"},
                      FingerprintCase{"AbThenC", {"ab", "c"}, "483b522d8a90da0b"},
                      FingerprintCase{"AThenBc", {"a", "bc"}, "6752b020134185f3"},
                      FingerprintCase{"SevenBytesFillOneBlock", {"1234567"}, "b9a4f30e757fe044"},
                      FingerprintCase{"EightBytesSpillOver", {"12345678"}, "40cc4e544a5af2cd"},
                      FingerprintCase{"TwoBlocks", {"0123456789abcdef"}, "3cdd3ee8e7c8d0cb"},
                      FingerprintCase{"NonAscii", {"h\u00e9llo w\u00f6rld \u2713 \U0001F600"}, "3ff6c2567a9614de"},
                      FingerprintCase{"LongAndShort", {std::string(100, 'a'), "bbb"}, "e6db88584adaf2f7"}),
    ardel::testing::CaseName());

}  // namespace
}  // namespace ardel
