// ASCII case: the letters A to Z and a to z only.

#include <gtest/gtest.h>

#include <string>

#include "records/ascii_case.hpp"

namespace ardel {
namespace {

struct CaseCase {
  const char* text;
  const char* lower;
  const char* upper;
};

TEST(AsciiCase, OnlyAsciiLettersChange) {
  const CaseCase cases[] = {
      {"", "", ""},
      {"MailTo", "mailto", "MAILTO"},
      {"Syllabus 2024.PDF", "syllabus 2024.pdf", "SYLLABUS 2024.PDF"},
      {"@[`{", "@[`{", "@[`{"},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9"},  // "Été": only the t
      {"I\xC4\xB1", "i\xC4\xB1", "I\xC4\xB1"},                          // dotless i stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(records::ascii_lower(c.text), c.lower) << c.text;
    EXPECT_EQ(records::ascii_upper(c.text), c.upper) << c.text;
  }
}

}  // namespace
}  // namespace ardel
