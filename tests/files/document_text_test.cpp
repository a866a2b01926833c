// read_document_text: the size check, the choice by extension, plain text, status words.

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::write_file;

struct ExtensionCase {
  const char* name;
  std::string ext;
  TextStatus status;
  std::optional<std::string> note;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {
 protected:
  ardel::testing::TempHome home_;
};

TEST_P(ExtensionTest, ChoosesTheReaderByExtension) {
  const auto path = home_.root() / "file";
  write_file(path, "  some text\r\n");
  const DocumentText result = read_document_text(path, GetParam().ext);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.note, GetParam().note);
  EXPECT_EQ(result.text, GetParam().status == TextStatus::ok ? "some text" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionTest,
    ::testing::Values(ExtensionCase{"Txt", "txt", TextStatus::ok, std::nullopt},
                      ExtensionCase{"Notebook", "ipynb", TextStatus::ok, std::nullopt},
                      ExtensionCase{"SingleLetterC", "c", TextStatus::ok, std::nullopt},
                      ExtensionCase{"Html", "html", TextStatus::ok, std::nullopt},
                      ExtensionCase{"OldWord", "doc", TextStatus::unsupported,
                                    "Old .doc files can't be read. Save it as .docx."},
                      ExtensionCase{"UpperCaseIsNotListed", "TXT", TextStatus::unsupported,
                                    ".TXT files aren't read yet."},
                      ExtensionCase{"NoExtension", "", TextStatus::unsupported, ". files aren't read yet."},
                      ExtensionCase{"Unknown", "pptx", TextStatus::unsupported, ".pptx files aren't read yet."}),
    ardel::testing::CaseName());

TEST(ReadDocumentText, FileOverTheCapIsRefusedWhateverItsType) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "big";
  ardel::testing::write_sparse_file(path, kMaxDocumentFileBytes + 1);
  for (const char* ext : {"txt", "pdf", "docx", "doc", "zzz"}) {
    const DocumentText result = read_document_text(path, ext);
    EXPECT_EQ(result.status, TextStatus::unsupported) << ext;
    EXPECT_EQ(result.note, "Too large to read (over 60 MB).") << ext;
  }
}

TEST(ReadDocumentText, FileAtTheCapIsRead) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "big.txt";
  ardel::testing::write_sparse_file(path, kMaxDocumentFileBytes);
  const DocumentText result = read_document_text(path, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_TRUE(result.truncated);
  EXPECT_EQ(result.text, std::string(kMaxDocumentTextChars, '\0'));
}

TEST(ReadDocumentText, MissingFileCannotBeOpened) {
  ardel::testing::TempHome home;
  const DocumentText result = read_document_text(home.root() / "gone.txt", "txt");
  EXPECT_EQ(result.status, TextStatus::error);
  EXPECT_EQ(result.note, "Can't open: No such file or directory");
  EXPECT_EQ(result.text, "");
}

TEST(ReadDocumentText, UnreadablePlainTextGivesTheSystemText) {
  ardel::testing::TempHome home;
  // A folder has metadata but cannot be read as a file.
  const auto folder = home.root() / "folder.txt";
  std::filesystem::create_directory(folder);
  const DocumentText result = read_document_text(folder, "txt");
  EXPECT_EQ(result.status, TextStatus::error);
  EXPECT_EQ(result.note, "Is a directory");
}

TEST(ReadDocumentText, PipeWithoutWriterDoesNotHang) {
  ardel::testing::TempHome home;
  const auto pipe = home.root() / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const DocumentText result = read_document_text(pipe, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text, "");
}

TEST(ReadDocumentText, InvalidUtf8IsReplacedAndBomKept) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "bad.txt";
  write_file(path, "\xEF\xBB\xBFok \xFF\xC3 end\xE2\x82");
  const DocumentText result = read_document_text(path, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text, "\uFEFFok \uFFFD\uFFFD end\uFFFD");
}

TEST(TextStatusWords, RoundTripAndUnknownIsError) {
  for (const TextStatus status : {TextStatus::ok, TextStatus::scanned, TextStatus::unsupported, TextStatus::error})
    EXPECT_EQ(text_status_from_word(text_status_word(status)), status);
  EXPECT_EQ(text_status_word(TextStatus::unsupported), "unsupported");
  EXPECT_EQ(text_status_from_word("OK"), TextStatus::error);
  EXPECT_EQ(text_status_from_word(""), TextStatus::error);
}

}  // namespace
}  // namespace ardel
