#pragma once
// uchardet's guess at the encoding of a text, as the name of the ICU converter that reads it.

#include <string>
#include <string_view>

namespace ardel::files {

// ICU's name for uchardet's answer on `sample`; empty when it has none.
std::string detect_encoding(std::string_view sample);

}  // namespace ardel::files
