#pragma once
// UTF-8 validation with replacement of each maximal invalid subpart by U+FFFD.

#include <cstddef>
#include <string_view>

namespace ardel::records {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `at`, or 0 when it is not one; then
// `invalid` holds how many bytes form the maximal invalid subpart (at least 1).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t& invalid);

// Calls on_valid(piece) for each run of valid text and on_invalid() for each bad subpart.
template <class OnValid, class OnInvalid>
void for_each_utf8_piece(std::string_view text, OnValid on_valid, OnInvalid on_invalid) {
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    std::size_t invalid = 0;
    const std::size_t length = utf8_sequence_length(text, at, invalid);
    if (length != 0) {
      at += length;
      continue;
    }
    if (at > start) on_valid(text.substr(start, at - start));
    on_invalid();
    at += invalid;
    start = at;
  }
  if (at > start) on_valid(text.substr(start, at - start));
}

}  // namespace ardel::records
