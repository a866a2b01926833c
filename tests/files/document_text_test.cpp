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

// Writes small files into a temporary home, passes each to read_document_text and compares the
// status, note and text that come back. Two table-driven suites, one over extensions and one over
// encodings, run a single test body per row; the remaining tests each set up one special file,
// such as a folder, a pipe or a file at the size cap. The last test needs no file and checks the
// words for the statuses. Notes are compared whole, so a change of their wording in the reader has
// to be made here too.
struct ExtensionCase {
  const char* name;
  std::string ext;
  TextStatus status;
  // nullopt in the rows that are read: a successful read must carry no note at all, not an empty
  // one.
  std::optional<std::string> note;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {
 protected:
  ardel::testing::TempHome home_;
};

TEST_P(ExtensionTest, ChoosesTheReaderByExtension) {
  // The path has no extension, so the reader can choose only by the one passed to it.
  const auto path = home_.root() / "file";
  // The leading spaces and the CRLF must be gone from the text that is read.
  write_file(path, "  some text\r\n");
  const DocumentText result = read_document_text(path, GetParam().ext);
  EXPECT_EQ(result.status, GetParam().status);
  EXPECT_EQ(result.note, GetParam().note);
  EXPECT_EQ(result.text, GetParam().status == TextStatus::ok ? "some text" : "");
}

// "TXT" is refused though "txt" is read, so the extension is matched by case and callers have to
// pass it in lower case. The empty extension still gets the general note, which is why that note
// starts with a bare dot.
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
  // One byte over the cap; the file is sparse, so the test needs no room for it on disk.
  ardel::testing::write_sparse_file(path, kMaxDocumentFileBytes + 1);
  // "doc" and "zzz" have notes of their own for small files. Getting the size note for them too
  // shows that the size is checked before the extension.
  for (const char* ext : {"txt", "pdf", "docx", "doc", "zzz"}) {
    const DocumentText result = read_document_text(path, ext);
    EXPECT_EQ(result.status, TextStatus::unsupported) << ext;
    EXPECT_EQ(result.note, "Too large to read (over 60 MB).") << ext;
  }
}

TEST(ReadDocumentText, FileAtTheCapIsRead) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "big.txt";
  // Exactly the cap, which is still allowed: the limit is inclusive.
  ardel::testing::write_sparse_file(path, kMaxDocumentFileBytes);
  const DocumentText result = read_document_text(path, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_TRUE(result.truncated);
  // A sparse file is NULs, which no text holds.
  std::string replacements;
  // The text cap counts characters, not bytes: each U+FFFD takes three bytes in UTF-8, so the
  // expected string is three times kMaxDocumentTextChars bytes long.
  for (std::size_t i = 0; i < kMaxDocumentTextChars; ++i) replacements += "\uFFFD";
  EXPECT_EQ(result.text, replacements);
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
  // The bare system text, without the "Can't open: " that a missing file gets.
  EXPECT_EQ(result.note, "Is a directory");
}

TEST(ReadDocumentText, PipeWithoutWriterDoesNotHang) {
  ardel::testing::TempHome home;
  const auto pipe = home.root() / "pipe.txt";
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a reader
  // that waited would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const DocumentText result = read_document_text(pipe, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text, "");
}

TEST(ReadDocumentText, InvalidUtf8IsReplacedAndBomKept) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "bad.txt";
  // FF can't occur in UTF-8 and C3 lacks its second byte, so each becomes one U+FFFD. The final E2
  // 82 is a three-byte character cut short and gives a single U+FFFD, not two.
  write_file(path, "\xEF\xBB\xBFok \xFF\xC3 end\xE2\x82");
  const DocumentText result = read_document_text(path, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text, "\uFEFFok \uFFFD\uFFFD end\uFFFD");
}

// Texts as students' files hold them in other encodings: written with iconv, read back.
struct EncodingCase {
  const char* name;
  const char* encoding;  // iconv's name
  // A std::string because the UTF-32 marks contain zero bytes, where a C string would end; those
  // rows give the length 4 themselves. Where it is empty, the reader has only the bytes to go by.
  std::string mark;      // byte-order mark put before the encoded text
  std::string text;      // UTF-8, as the file says it
};

const std::string kRussian =
    "Введение в программирование\r\nЭтот курс знакомит студентов с основами алгоритмов и структур "
    "данных.\r\nДомашние задания сдаются каждую пятницу до полуночи.";
const std::string kFrenchLatin1 =
    "Le cours d'économie présente les théories de la croissance.\nLes étudiants liront un chapitre "
    "par semaine et rédigeront une synthèse à la fin du trimestre.";
// The curly apostrophe, œ and the long dash exist in Windows-1252 but not in ISO-8859-1, so
// reading this as Latin-1 would fail the test.
const std::string kFrench1252 =
    "L’élève doit rendre son œuvre « complète » avant la fête de Noël.\nÀ bientôt, chère équipe — "
    "le professeur.";
const std::string kJapanese =
    "日本語の授業では、毎週ひらがなとカタカナの練習をします。\n宿題は金曜日までに提出してください。"
    "期末試験は十二月です。";
const std::string kMixed = "Week 1: café, naïve, Σ and ∫ — 数学\nLine two";

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {
 protected:
  ardel::testing::TempHome home_;
};

TEST_P(EncodingTest, ReadsAsTheTextItSays) {
  const auto& c = GetParam();
  const auto path = home_.root() / "notes.txt";
  write_file(path, c.mark + ardel::testing::encode_text(c.text, c.encoding));
  const DocumentText result = read_document_text(path, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  // The expected text goes through the same normalization, since kRussian has CRLF line ends; only
  // the decoding is then compared.
  EXPECT_EQ(result.text, normalize_document_text(c.text).text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingTest,
    ::testing::Values(
        EncodingCase{"Utf16LittleEndianWithMark", "UTF-16LE", "\xFF\xFE", kMixed},
        EncodingCase{"Utf16BigEndianWithMark", "UTF-16BE", "\xFE\xFF", kMixed},
        EncodingCase{"Utf32LittleEndianWithMark", "UTF-32LE", std::string("\xFF\xFE\0\0", 4), kMixed},
        EncodingCase{"Utf32BigEndianWithMark", "UTF-32BE", std::string("\0\0\xFE\xFF", 4), kMixed},
        EncodingCase{"Windows1251", "WINDOWS-1251", "", kRussian},
        EncodingCase{"Latin1French", "ISO-8859-1", "", kFrenchLatin1},
        EncodingCase{"Windows1252French", "WINDOWS-1252", "", kFrench1252},
        EncodingCase{"ShiftJis", "SHIFT_JIS", "", kJapanese}, EncodingCase{"EucJp", "EUC-JP", "", kJapanese},
        EncodingCase{"ShortMostlyAsciiIsWindows1252", "WINDOWS-1252", "", "Café at 9, room 4"},
        EncodingCase{"ValidUtf8IsNeverGuessed", "UTF-8", "", "Ã©tÃ© is what a misread été looks like"}),
    ardel::testing::CaseName());

TEST(ReadDocumentText, Utf8WithAStrayByteStaysUtf8) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "stray.txt";
  // One bad byte makes the file invalid as UTF-8, but the accented letters around it are valid
  // sequences. They must outweigh it, or é would come out as two Windows-1252 characters.
  write_file(path, "naïve café, crème brûlée \xFF and déjà vu");
  EXPECT_EQ(read_document_text(path, "txt").text, "naïve café, crème brûlée \uFFFD and déjà vu");
}

TEST(ReadDocumentText, Utf16MarkWithAnOddByteEndsInAReplacement) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "odd.txt";
  // The bytes after the mark are 61 00 62 00 63: two whole units and half of a third, which
  // becomes U+FFFD. The mark itself doesn't appear in the text, unlike the UTF-8 one.
  write_file(path, "\xFF\xFE" + ardel::testing::encode_text("ab", "UTF-16LE") + "c");
  EXPECT_EQ(read_document_text(path, "txt").text, "ab\uFFFD");
}

TEST(TextStatusWords, RoundTripAndUnknownIsError) {
  for (const TextStatus status : {TextStatus::ok, TextStatus::scanned, TextStatus::unsupported, TextStatus::error})
    EXPECT_EQ(text_status_from_word(text_status_word(status)), status);
  EXPECT_EQ(text_status_word(TextStatus::unsupported), "unsupported");
  // Words are matched by case, and an unknown one reads as error, never as ok.
  EXPECT_EQ(text_status_from_word("OK"), TextStatus::error);
  EXPECT_EQ(text_status_from_word(""), TextStatus::error);
}

}  // namespace
}  // namespace ardel
