// Normalisation: carriage returns, trailing white space, blank runs, trimming, the cut.

#include <gtest/gtest.h>

#include "files/case_name.hpp"
#include "files/files.hpp"

namespace ardel {
namespace {

struct NormalizeCase {
  const char* name;
  std::string raw;
  std::string text;
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, GivesTheNormalShape) {
  const DocumentText result = normalize_document_text(GetParam().raw);
  EXPECT_EQ(result.text, GetParam().text);
  // Status, flag and note are checked for all cases, so text that shrinks to nothing still counts
  // as a good read and trimming is not reported as truncation.
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_FALSE(result.truncated);
  EXPECT_FALSE(result.note.has_value());
}

// A carriage return joins only the line feed right after it: in "a\r\r\nb" the first is a line end
// of its own and the pair is another, which leaves a blank line. The NUL case passes its length,
// 7, because a string built from the bare literal would stop at the NUL. Trimming the whole text
// takes the indent of the first line, while later lines keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeTest,
    ::testing::Values(
        NormalizeCase{"CrLfIsOneLineEnd", "a\r\nb", "a\nb"},
        NormalizeCase{"LoneCrIsALineBreak", "Choice\rv5", "Choice\nv5"},
        NormalizeCase{"OldMacLinesAndBlankRuns", "one\rtwo\r\r\r\rthree\r", "one\ntwo\n\nthree"},
        NormalizeCase{"CrBeforeCrLfIsTwoLineEnds", "a\r\r\nb", "a\n\nb"},
        NormalizeCase{"ControlCharactersAreDropped", "x\x01y\x02\x1F z\x0B\x1B\x08!", "xy z!"},
        NormalizeCase{"TabFormFeedAndNulStay", std::string("a\tb\fc\0d", 7), std::string("a\tb\fc\0d", 7)},
        NormalizeCase{"BlankRunsBecomeOne", "one\n\n\n\ntwo", "one\n\ntwo"},
        NormalizeCase{"SpacesAndTabsLineIsBlank", "one\n \t \n\t\ntwo", "one\n\ntwo"},
        NormalizeCase{"LeadingBlankAndTrailingSpacesGo", "\n  \nfirst  \nsecond\t\n\n", "first\nsecond"},
        NormalizeCase{"IndentationStaysInsideOnly", "   lead\n    indented", "lead\n    indented"},
        NormalizeCase{"UnicodeWhiteSpaceIsTrimmed", "\u3000x\u00A0\u2003\nnext\u202F\u205F\u2028\u0085",
                      "x\nnext"},
        NormalizeCase{"ByteOrderMarkIsNotWhiteSpace", "\uFEFFtext", "\uFEFFtext"},
        NormalizeCase{"ZeroWidthSpaceIsNotWhiteSpace", "a\u200B", "a\u200B"},
        NormalizeCase{"OnlyWhiteSpaceIsEmpty", " \r\n\t\n\u00A0", ""}, NormalizeCase{"EmptyStaysEmpty", "", ""},
        NormalizeCase{"VerticalTabAndFormFeedAreWhiteSpace", "a\v\f\nb", "a\nb"}),
    ardel::testing::CaseName());

struct CutCase {
  const char* name;
  std::string raw;
  std::size_t chars;  // characters kept
  bool truncated;
};

// Counts the bytes that do not have the UTF-8 continuation form 10xxxxxx, which gives one per
// character. The emoji below is F0 9F 98 80: only F0 is counted, so four bytes make one. This
// holds for valid UTF-8 only.
std::size_t count_chars(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class NormalizeCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(NormalizeCutTest, CutsAtTheCharacterLimit) {
  const DocumentText result = normalize_document_text(GetParam().raw);
  EXPECT_EQ(count_chars(result.text), GetParam().chars);
  EXPECT_EQ(result.truncated, GetParam().truncated);
  // Holds only for inputs that need no change before the cut, so a new case here must not start
  // with white space or contain carriage returns or long blank runs.
  EXPECT_EQ(GetParam().raw.rfind(result.text, 0), 0u) << "the text is a prefix of the input";
}

// Four bytes in UTF-8 but one character, so a limit measured in bytes would cut these cases at a
// quarter of the expected length.
const std::string kFourByte = "\U0001F600";

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeCutTest,
    ::testing::Values(
        CutCase{"ExactlyTheLimitIsWhole", std::string(kMaxDocumentTextChars, 'a'), kMaxDocumentTextChars, false},
        CutCase{"OneMoreIsCut", std::string(kMaxDocumentTextChars + 1, 'a'), kMaxDocumentTextChars, true},
        CutCase{"FourByteCharactersCountOnce", repeat(kFourByte, kMaxDocumentTextChars + 1), kMaxDocumentTextChars,
                true},
        CutCase{"FourByteCharactersAtTheLimitAreWhole", repeat(kFourByte, kMaxDocumentTextChars),
                kMaxDocumentTextChars, false},
        // Trailing white space past the limit is trimmed before the length is judged.
        CutCase{"TrailingWhiteSpaceDoesNotCount", std::string(kMaxDocumentTextChars, 'a') + "   \n\n  ",
                kMaxDocumentTextChars, false},
        // The cut may end in a line feed and is not trimmed again.
        CutCase{"CutMayEndInALineFeed", std::string(kMaxDocumentTextChars - 1, 'a') + "\nb", kMaxDocumentTextChars,
                true}),
    ardel::testing::CaseName());

TEST(NormalizeCut, CutTextKeepsItsLastLineFeed) {
  const DocumentText result = normalize_document_text(std::string(kMaxDocumentTextChars - 1, 'a') + "\nb");
  // Calling back() on an empty string is undefined, so the test must stop here if nothing was
  // kept.
  ASSERT_FALSE(result.text.empty());
  EXPECT_EQ(result.text.back(), '\n');
}

}  // namespace
}  // namespace ardel
