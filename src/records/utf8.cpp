/*
 * Checks one UTF-8 sequence at a time: the lead byte selects a length and a range for the second
 * byte, and later bytes use the plain continuation range.
 */
#include "records/utf8.hpp"

namespace ardel::records {
namespace {

struct LeadRule {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;

// The well-formed byte sequences of UTF-8, by lead byte.
LeadRule lead_rule(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, kContinuationLow, kContinuationHigh};
  // The narrowed second bytes refuse overlong forms after E0 and F0, surrogates after ED, and
  // values above U+10FFFF after F4.
  if (lead == 0xE0) return {3, 0xA0, kContinuationHigh};
  if (lead >= 0xE1 && lead <= 0xEC) return {3, kContinuationLow, kContinuationHigh};
  if (lead == 0xED) return {3, kContinuationLow, 0x9F};
  if (lead >= 0xEE && lead <= 0xEF) return {3, kContinuationLow, kContinuationHigh};
  if (lead == 0xF0) return {4, 0x90, kContinuationHigh};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, kContinuationLow, kContinuationHigh};
  if (lead == 0xF4) return {4, kContinuationLow, 0x8F};
  return {0, 0, 0};
}

}  // namespace

// `at` must be inside the text, since the lead byte is read without a check. `invalid` is written
// only on failure.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t& invalid) {
  const LeadRule rule = lead_rule(static_cast<unsigned char>(text[at]));
  if (rule.length == 0) {
    invalid = 1;
    return 0;
  }
  for (std::size_t i = 1; i < rule.length; ++i) {
    const unsigned char low = i == 1 ? rule.second_low : kContinuationLow;
    const unsigned char high = i == 1 ? rule.second_high : kContinuationHigh;
    if (at + i >= text.size()) {
      invalid = i;
      return 0;
    }
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (byte < low || byte > high) {
      // The i bytes before this one fitted, and this one is left to be read again: E2 82 41 gives
      // 2, and 41 then starts a new sequence.
      invalid = i;
      return 0;
    }
  }
  return rule.length;
}

}  // namespace ardel::records
