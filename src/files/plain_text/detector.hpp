#pragma once
// uchardet's guess at the encoding of a text, as the name of the ICU converter that reads it.

#include <string>
#include <string_view>

namespace ardel::files {

// ICU's converters for the Japanese pages that read them as the Unix tools do (a JIS wave
// dash is U+301C, its minus U+2212), with Windows' extensions.
inline constexpr const char* kShiftJis = "ibm-943_P130-1999";
inline constexpr const char* kEucJp = "ibm-954";

// ICU's name for uchardet's answer on `sample`; empty when it has none.
std::string detect_encoding(std::string_view sample);

}  // namespace ardel::files
