#pragma once
// uchardet's guess at the encoding of bytes that are neither UTF-8 nor UTF-16, as the name of
// the ICU converter that reads them.

#include <string>
#include <string_view>

namespace ardel::files {

enum class Certainty { Sure, Unsure };

struct EncodingGuess {
  std::string encoding;  // ICU's name; empty when uchardet has no answer
  Certainty certainty = Certainty::Unsure;
};

EncodingGuess guess_encoding(std::string_view bytes);

}  // namespace ardel::files
