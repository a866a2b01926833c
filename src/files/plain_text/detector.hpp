#pragma once
// uchardet's guess at the encoding of a text, as the name of the ICU converter that reads it.

#include <string>
#include <string_view>

namespace ardel::files {

// ICU's converters for the Japanese pages: Shift_JIS as Windows writes it (ASCII's backslash
// and tilde, its extensions), EUC-JP as the Unix tools read it (a JIS wave dash is U+301C,
// its minus U+2212).
inline constexpr const char* kShiftJis = "Shift_JIS";
inline constexpr const char* kEucJp = "ibm-954";

// ICU's name for uchardet's answer on `sample`; empty when it has none.
std::string detect_encoding(std::string_view sample);

}  // namespace ardel::files
