#pragma once
// What the encoding of a plain text is judged on: its bytes past ASCII, and a fair sample of
// the lines that hold them, drawn from the whole file.

#include <cstddef>
#include <string>
#include <string_view>

namespace ardel::files {

// The offset of the first byte past ASCII at or after `at`, or the size.
std::size_t skip_ascii(std::string_view bytes, std::size_t at);

std::size_t count_past_ascii(std::string_view bytes);

// The whole lines that hold a byte past ASCII, or a seven-bit escape (ESC, or HZ's "~{"):
// all of them when they are few, else an even share from each of several stretches that
// together span the file, at most kEvidenceSampleBytes in all, and a few more lines that hold
// the bytes past ASCII those lack.
inline constexpr std::size_t kEvidenceSampleBytes = 64 * 1024;
std::string evidence_sample(std::string_view bytes);

}  // namespace ardel::files
