#pragma once
// Whether Latin text that uchardet took for a Windows or ISO code page reads better as
// MacRoman, which uchardet does not know.

#include <string_view>

namespace ardel::files {

// Whether `encoding` (ICU's name) is one of the Latin code pages MacRoman text is taken for.
bool is_latin_code_page(std::string_view encoding);

// Whether the sample has fewer characters out of place as MacRoman than in `encoding`.
bool reads_better_as_mac_roman(std::string_view sample, const char* encoding);

}  // namespace ardel::files
