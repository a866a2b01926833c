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
// Nothing when the XML breaks off or is not well-formed before that end. What the equation
// adds (its text, its forms' characters, what it keeps of its parts) is held to what is left
// of `budget`: past that the reading stops, and the equation is what it is so far.
struct Equation {
  std::string text;
  bool cut = false;  // stopped at the budget: the walk ends with it
};
std::optional<Equation> linear_math(xmlTextReader* reader, const TextBudget& budget);

}  // namespace ardel::files
