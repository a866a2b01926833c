// PDF text: readable text, scans, damaged and encrypted files. Poppler must never take the
// program down, whatever the bytes.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <random>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::make_pdf;

// Checks what a PDF's bytes turn into: text with status ok, or an empty text with a note saying
// why there is none. Fixtures build each document in memory. Some tests write it to a temporary
// home and read it by path, others hand the bytes straight to pdf_text_from_bytes. The later tests
// also pass a ReadingHelper, which names the program that does the reading and sets its memory,
// time and text limits. Notes are compared word for word, so a change of wording in the reader
// must be made here too.
const std::string kScannedNote =
    "This PDF has no readable text \u2014 it's probably a scan. Reading scans needs OCR, which "
    "isn't built yet.";

// Goes through read_document_text with the type "pdf", so these tests cover the general entry
// point with its default limits; the tests of the helper's limits call read_pdf_text instead.
DocumentText read_pdf_file(const std::string& bytes) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.pdf";
  ardel::testing::write_file(path, bytes);
  return read_document_text(path, "pdf");
}

TEST(PdfText, ReadsEveryPageInOrder) {
  // Two lines on the first page and one on the second, so that order is compared both within a
  // page and across the page break.
  const DocumentText result =
      read_pdf_file(make_pdf({{"Photosynthesis converts light energy", "into chemical energy."},
                              {"Second page about the Calvin cycle and ATP."}}));
  // An assertion rather than an expectation: without status ok the positions looked up below mean
  // nothing, and the note printed here tells why the reading failed.
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  const auto first = result.text.find("Photosynthesis converts light energy");
  const auto second = result.text.find("into chemical energy.");
  const auto third = result.text.find("Second page about the Calvin cycle and ATP.");
  EXPECT_NE(first, std::string::npos) << result.text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_FALSE(result.note.has_value());
}

// One line of page text and the status it must give. The cases sit on both sides of the boundary:
// 39 letters and digits are still a scan, 40 are a text.
struct ThinTextCase {
  const char* name;
  std::string line;
  TextStatus status;
};

class PdfThinTextTest : public ::testing::TestWithParam<ThinTextCase> {};

TEST_P(PdfThinTextTest, FewLettersAndDigitsMeanAScan) {
  const DocumentText result = read_pdf_file(make_pdf({{GetParam().line}}));
  EXPECT_EQ(result.status, GetParam().status) << result.text;
  if (GetParam().status == TextStatus::scanned) {
    // The note is optional, and an absent one compares unequal to the string, so this also fails
    // when there is no note.
    EXPECT_EQ(result.note, kScannedNote);
    EXPECT_EQ(result.text, "");
  }
}

// Spaces and punctuation must not count. The ASCII pair has 10 + 10 + 10 letters and digits before
// its last group, which adds 9 (39, scanned) or 10 (40, ok). The second pair reaches the same
// totals with 20 + 19 and 20 + 20 characters, so a count of ASCII alone would find none and fail
// the last case.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfThinTextTest,
    ::testing::Values(ThinTextCase{"NoText", "", TextStatus::scanned},
                      ThinTextCase{"ThirtyNineWithPunctuation",
                                   "abcdefghij, klmnopqrst! 0123456789 ... ABCDEFGHI ???", TextStatus::scanned},
                      ThinTextCase{"FortyWithPunctuation", "abcdefghij, klmnopqrst! 0123456789 ... ABCDEFGHIJ ???",
                                   TextStatus::ok},
                      // Accented letters (Alphabetic) and superscript digits (No) count as well;
                      // Latin-1 bytes in the fixture's encoding.
                      ThinTextCase{"ThirtyNineBeyondAscii",
                                   std::string(20, '\xE9') + " - " + std::string(19, '\xB2'), TextStatus::scanned},
                      ThinTextCase{"FortyBeyondAscii", std::string(20, '\xE9') + " - " + std::string(20, '\xB2'),
                                   TextStatus::ok}),
    ardel::testing::CaseName());

// Each case has its own note, because a file that needs a password must be told apart from one
// that is damaged.
struct BrokenCase {
  const char* name;
  std::string bytes;
  std::string note;
};

class PdfBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(PdfBrokenTest, IsAnErrorWithANote) {
  const DocumentText result = read_pdf_file(GetParam().bytes);
  EXPECT_EQ(result.status, TextStatus::error);
  EXPECT_EQ(result.note, GetParam().note);
  EXPECT_EQ(result.text, "");
  EXPECT_FALSE(result.truncated);
}

// A standard security handler whose user password is not empty: the text cannot be had.
const std::string kEncryptTrailer =
    "/Encrypt << /Filter /Standard /V 1 /R 2 /Length 40 /P -4 "
    "/O <0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef> "
    "/U <fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210> >> "
    "/ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]";

INSTANTIATE_TEST_SUITE_P(
    Cases, PdfBrokenTest,
    ::testing::Values(BrokenCase{"NotAPdf", "this is plain text, not a PDF at all",
                                 "Couldn't read this PDF: the file is damaged or not a PDF"},
                      BrokenCase{"Empty", "", "Couldn't read this PDF: the file is damaged or not a PDF"},
                      BrokenCase{"Encrypted",
                                 make_pdf({{"secret text that nobody may read here"}}, kEncryptTrailer),
                                 "Couldn't read this PDF: the file is protected by a password"}),
    ardel::testing::CaseName());

TEST(PdfText, DamagedBytesNeverEndTheProgram) {
  // Cut and scrambled copies of a good file: each gives some result, none crashes.
  const std::string good = make_pdf(
      {{"Some readable words on the page, enough of them."}, {"And a second page with more words to read."}});
  // A fixed seed, and a generator whose sequence the standard defines, so a failing round can be
  // repeated.
  std::mt19937 random(20261215);
  for (int round = 0; round < 40; ++round) {
    // The length is below good.size(), so the end is lost in each cut copy, and a length of 0
    // gives an empty file.
    std::string bytes = good.substr(0, random() % good.size());
    // Odd rounds drop the cut and overwrite up to 8 bytes of the whole file instead: 20 rounds of
    // each kind of damage.
    if (round % 2 == 1) {
      bytes = good;
      for (int flips = 0; flips < 8; ++flips) bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    }
    const DocumentText result = pdf_text_from_bytes(bytes);
    // Damage may leave the text readable, so ok is accepted as it is; any other status must
    // explain itself and carry no partial text.
    if (result.status != TextStatus::ok) {
      EXPECT_TRUE(result.note.has_value());
      EXPECT_EQ(result.text, "");
    }
  }
}

// The helper program under its limits: documents that make poppler slow or huge, and
// helpers that fail, all give the "couldn't be read" result.
const std::string kUnreadNote = "Couldn't read this PDF (it may be damaged or encrypted).";
constexpr std::size_t kHeavyStreamBytes = 20'000'000;

// Starts from the default helper, so the real program and the other settings stay unless a test
// replaces them afterwards.
ReadingHelper limited(std::uint64_t memory_bytes, std::chrono::milliseconds time_limit) {
  ReadingHelper reader = default_reading_helper();
  reader.memory_bytes = memory_bytes;
  reader.time_limit = time_limit;
  return reader;
}

struct LimitCase {
  const char* name;
  std::uint64_t memory_bytes;
  std::chrono::milliseconds time_limit;
};

class PdfHelperLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PdfHelperLimitTest, PagesSharingOneHugeContentStreamAreUnreadable) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "heavy.pdf";
  ardel::testing::write_file(path, ardel::testing::make_heavy_pdf({}, 3, kHeavyStreamBytes));
  const DocumentText result = read_pdf_text(path, limited(GetParam().memory_bytes, GetParam().time_limit));
  EXPECT_EQ(result.status, TextStatus::error);
  EXPECT_EQ(result.note, kUnreadNote);
  EXPECT_EQ(result.text, "");
}

// Each case tightens one limit and keeps the usual value of the other: one second, or 128 MiB.
// Both end in the same note, so the result doesn't tell which limit was hit.
INSTANTIATE_TEST_SUITE_P(Cases, PdfHelperLimitTest,
                         ::testing::Values(LimitCase{"OutOfTime", kReaderMemoryBytes,
                                                     std::chrono::milliseconds(1000)},
                                           LimitCase{"OutOfMemory", 128u << 20, kReaderTimeLimit}),
                         ardel::testing::CaseName());

TEST(PdfHelper, StopsOnceTheTextPassesTheCut) {
  // Over 160,000 visible characters on the first pages; the heavy pages after them would
  // exhaust the memory limit, were they read.
  std::vector<std::vector<std::string>> pages(50);
  // Lines are 64 to 66 characters long, such as "p0l0" and 60 x's; 2,500 of them give 164,000.
  for (int page = 0; page < 50; ++page)
    for (int line = 0; line < 50; ++line)
      pages[page].push_back("p" + std::to_string(page) + "l" + std::to_string(line) + std::string(60, 'x'));
  ardel::testing::TempHome home;
  const auto path = home.root() / "long.pdf";
  ardel::testing::write_file(path, ardel::testing::make_heavy_pdf(pages, 2, kHeavyStreamBytes));
  const DocumentText result = read_pdf_text(path, limited(256u << 20, kReaderTimeLimit));
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_TRUE(result.truncated);
  EXPECT_TRUE(result.text.starts_with("p0l0xxx")) << result.text.substr(0, 40);
  // The text is all ASCII, so its size in bytes is also its count of characters.
  EXPECT_EQ(result.text.size(), kMaxDocumentTextChars);
}

TEST(PdfHelper, ReadsOnlyThePagesTheWantedTextNeeds) {
  // 1,600 visible characters a page: the wanted 2,500 are passed on the second page; the
  // third page and the heavy pages after it would exhaust the memory limit, were they read.
  std::vector<std::vector<std::string>> pages(3);
  for (int page = 0; page < 3; ++page)
    for (int line = 0; line < 25; ++line)
      pages[page].push_back("p" + std::to_string(page) + "l" + std::to_string(line) + std::string(60, 'x'));
  ardel::testing::TempHome home;
  const auto path = home.root() / "peeked.pdf";
  ardel::testing::write_file(path, ardel::testing::make_heavy_pdf(pages, 2, kHeavyStreamBytes));
  ReadingHelper reader = limited(256u << 20, kReaderTimeLimit);
  // The first page holds 1,615 characters, fewer than 2,500; the second brings the total to 3,230.
  reader.text_chars = 2500;
  const DocumentText result = read_pdf_text(path, reader);
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_TRUE(result.text.starts_with("p0l0xxx")) << result.text.substr(0, 40);
  // The last line of the second page starts beyond character 2,500, so finding it shows that the
  // page where the wanted amount is passed is kept whole, not cut there.
  EXPECT_NE(result.text.find("p1l24xxx"), std::string::npos);
  EXPECT_EQ(result.text.find("p2l0"), std::string::npos);
}

struct FailingHelperCase {
  const char* name;
  std::string script;  // the helper program; empty: there is none
  std::string note;
};

class PdfFailingHelperTest : public ::testing::TestWithParam<FailingHelperCase> {};

TEST_P(PdfFailingHelperTest, GivesAnErrorWithANote) {
  ardel::testing::TempHome home;
  // Two seconds bound the cases whose script sleeps for 600; without a time limit those would hold
  // up the whole run.
  ReadingHelper reader = limited(kReaderMemoryBytes, std::chrono::milliseconds(2000));
  reader.program = home.root() / "pdf-helper";
  // With an empty script no file is created, so the path names nothing and starting the helper
  // fails.
  if (!GetParam().script.empty()) {
    ardel::testing::write_file(reader.program, GetParam().script);
    ::chmod(reader.program.c_str(), 0700);
  }
  // The document is good and has 41 letters, enough to be a text, so an error can only come from
  // the helper.
  const DocumentText result =
      pdf_text_from_bytes(make_pdf({{"Enough words on this page to count as a text, surely."}}), reader);
  EXPECT_EQ(result.status, TextStatus::error);
  EXPECT_EQ(result.note, GetParam().note);
  EXPECT_EQ(result.text, "");
}

// The scripts use exec so that the sleeping or writing program takes the shell's place, and
// stopping the started process stops it too. Closing the output without exiting is a case of its
// own: the end of the output is not the end of the helper.
INSTANTIATE_TEST_SUITE_P(
    Cases, PdfFailingHelperTest,
    ::testing::Values(
        FailingHelperCase{"Crashes", "#!/bin/sh\nkill -SEGV $$\n", kUnreadNote},
        FailingHelperCase{"NeverEnds", "#!/bin/sh\nexec sleep 600\n", kUnreadNote},
        FailingHelperCase{"ClosesItsOutputAndStays", "#!/bin/sh\nexec >&-\nexec sleep 600\n", kUnreadNote},
        FailingHelperCase{"WritesWithoutEnd", "#!/bin/sh\nexec yes\n", kUnreadNote},
        FailingHelperCase{"FailsWithoutWords", "#!/bin/sh\nexit 1\n", kUnreadNote},
        FailingHelperCase{"Missing", "",
                          "Couldn't read this PDF: the PDF reader could not start (No such file or directory)"}),
    ardel::testing::CaseName());

}  // namespace
}  // namespace ardel
