#pragma once
// Office Math (m:oMath, m:oMathPara) as linear text.

#include <string>

#include <libxml/tree.h>

namespace ardel::files {

// The equation or equations under `node` written on one line each, in reading order:
// fractions as "(a+b)/2", scripts as "x^2" and "a_n", radicals as "√(x)", delimiters with
// their characters, n-ary operators with their limits.
std::string linear_math(const xmlNode* node);

}  // namespace ardel::files
