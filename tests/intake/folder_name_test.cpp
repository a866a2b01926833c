#include <gtest/gtest.h>

#include "intake/intake.hpp"

namespace ardel::intake {
namespace {

constexpr const char* kRefused = "Give the assignment folder a name.";

TEST(FolderName, CleansWhatTheStudentTyped) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"..hw 1...", "hw 1"},
      {"a/b", "a b"},
      {"two\t  words", "two words"},
      {"Biology: Cells?", "Biology Cells"},
      {"  spaced  ", "spaced"},
      {"com5", "com5"},
      {"CON.txt", "CON.txt"},
      {"lpt4", "lpt4"},
      {"x\x01y\x7fz", "x y z"},
      {"a\xc2\x85"
       "b",
       "a b"},                                   // U+0085 is white space and a control character
      {"\xe3\x80\x80wide\xe3\x80\x80", "wide"},  // ideographic space
      {"caf\xc3\xa9 <notes>", "caf\xc3\xa9 notes"},
      {". . x", ". x"},
  };
  for (const auto& [typed, folder] : cases) {
    auto result = check_assignment_folder_name(typed);
    ASSERT_TRUE(result.has_value()) << typed;
    EXPECT_EQ(*result, folder) << typed;
  }
}

TEST(FolderName, RefusesEmptyAndDeviceNames) {
  for (const char* typed : {"", "   ", "...", "?*:|", "CON", "con", "Nul", "com1", "LPT3", " aux. "}) {
    auto result = check_assignment_folder_name(typed);
    ASSERT_FALSE(result.has_value()) << typed;
    EXPECT_EQ(result.error(), kRefused);
  }
}

TEST(FolderName, CutsToEightyCharactersBeforeStrippingTheEnd) {
  EXPECT_EQ(*check_assignment_folder_name(std::string(100, 'a')), std::string(80, 'a'));
  // A cut that lands on a space or a dot never leaves it at the end.
  EXPECT_EQ(*check_assignment_folder_name(std::string(79, 'a') + " b"), std::string(79, 'a'));
  EXPECT_EQ(*check_assignment_folder_name(std::string(79, 'a') + ".b"), std::string(79, 'a'));
  // Characters, not bytes: 100 two-byte characters keep 80 of them.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(check_assignment_folder_name(accents)->size(), 160u);
}

}  // namespace
}  // namespace ardel::intake
