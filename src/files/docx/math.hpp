#pragma once
// Office Math (m:oMath, m:oMathPara) as linear text.

#include <optional>
#include <string>

#include <libxml/xmlreader.h>

#include "files/docx/budget.hpp"

namespace ardel::files {

// The equation or equations of the element the reader stands on (an m:oMath or
// m:oMathPara with content), read up to its end tag, written on one line each in reading
// order: fractions as "(a+b)/2", scripts as "x^2" and "a_n", radicals as "√(x)", delimiters
// with their characters, n-ary operators with their limits. Read as it streams by: what is
// held at any time is the text of the elements still open, never a tree of the equation.
// Nothing when the XML breaks off or is not well-formed before that end. Each piece of text
// built and each piece kept is taken from `budget`; once it is spent, the reading stops
// there with an empty text.
std::optional<std::string> linear_math(xmlTextReader* reader, TextBudget& budget);

}  // namespace ardel::files
