// Plain text in the code pages students' old editors write: real sentences, encoded by the
// test with iconv, read back through read_document_text.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::encode_text;
using ardel::testing::write_file;

constexpr std::string_view kUnsureNote = "This file's characters may be read wrongly: save it as UTF-8";

// What a reading must give: the true letters and no note, or (where no detector can tell
// from so few bytes) the note, whatever the letters.
enum class Expect { Letters, Note };

struct CodePageCase {
  const char* name;
  const char* encoding;  // iconv's name
  std::string text;      // UTF-8
  Expect expect = Expect::Letters;

  friend void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.name; }
};

// A manual page's source, as the Italian translations of this machine's pages read.
const std::string kItalian =
    "Questa versione è stata scritta per risolvere i problemi creati dal supporto\n"
    "per le pagine di manuale compresse.\n.SH OPZIONI\n.TP\n.B \\-C\n"
    "Questo flag è disponibile per compatibilità con gli altri programmi\n.BR soelim .\n"
    "È usato per abilitare richieste .so seguite da qualcos'altro\n"
    "oltre uno spazio bianco. Poiché questo è già il comportamento\nstandard, è ignorato.\n"
    ".TP\n.B \\-\\-help\nQuesta opzione può essere usata più volte, perché non è più necessaria\n"
    "e può essere ignorata. La pagina più recente è quella che conta.";
const std::string kFrench =
    "Le cours d'économie présente les théories de la croissance.\nLes étudiants liront un chapitre "
    "par semaine et rédigeront une synthèse à la fin du trimestre ; la note finale tiendra compte "
    "de la participation en séance. L’élève doit rendre son œuvre « complète » avant la fête de "
    "Noël. À bientôt, chère équipe — le professeur.";
const std::string kRussian =
    "Введение в программирование.\nЭтот курс знакомит студентов с основами алгоритмов и структур "
    "данных. Домашние задания сдаются каждую пятницу до полуночи.";
const std::string kUkrainian =
    "Їжак шукає ґудзик під ялинкою, а її брат читає книжку про історію України.\nЦей курс "
    "знайомить студентів з основами програмування: кожен тиждень є нове завдання, яке треба "
    "здати до п'ятниці.";
const std::string kCzech =
    "Příliš žluťoučký kůň úpěl ďábelské ódy.\nStudenti odevzdají domácí úkol každý pátek do "
    "půlnoci; zkouška bude na konci semestru a bude se skládat ze dvou částí.";
const std::string kPolish =
    "Zażółć gęślą jaźń.\nStudenci oddają pracę domową w każdy piątek przed północą, a egzamin "
    "odbędzie się pod koniec semestru. Ćwiczenia zaczynają się o ósmej.";
const std::string kGreek =
    "Καλημέρα σας, πώς είστε;\nΑυτό το μάθημα παρουσιάζει τις βασικές αρχές της φυσικής και των "
    "μαθηματικών. Οι εργασίες παραδίδονται κάθε Παρασκευή.";
const std::string kJapanese =
    "日本語の授業では、毎週ひらがなとカタカナの練習をします。\n宿題は金曜日までに提出してください。"
    "期末試験は十二月です。";
const std::string kKorean =
    "안녕하세요. 이 강의는 프로그래밍의 기초를 소개합니다.\n숙제는 매주 금요일 자정까지 제출해야 "
    "합니다. 기말 시험은 학기 말에 있습니다.";
// 똠 and 햏 are in CP949 but not in EUC-KR.
const std::string kKoreanCp949 =
    "안녕하세요. 이 강의는 프로그래밍의 기초를 소개합니다.\n숙제는 매주 금요일 자정까지 제출해야 "
    "합니다. 기말 시험은 학기 말에 있습니다. 똠방각하 햏.";
const std::string kChineseSimplified =
    "这门课程介绍数据结构和算法的基础知识。\n学生每周五午夜之前提交作业，期末考试在学期结束时举行。";
const std::string kChineseTraditional =
    "這門課程介紹資料結構和演算法的基礎知識。\n學生每週五午夜之前繳交作業，期末考試在學期結束時舉行。";
const std::string kMacQuotes =
    "He said “read the chapter first” and ‘bring notes’ — it’s the one on cells.\n"
    "The lab report is due on Friday; the teacher’s office hours are at noon. “Don’t be late,” "
    "she wrote, “and don’t forget the ‘methods’ part.” It’s a “long” week.";

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {
 protected:
  ardel::testing::TempHome home_;
};

TEST_P(CodePageTest, ReadsTheTrueLettersOrSaysItMayNot) {
  const auto& c = GetParam();
  const auto path = home_.root() / "notes.txt";
  write_file(path, encode_text(c.text, c.encoding));
  const DocumentText result = read_document_text(path, "txt");
  EXPECT_EQ(result.status, TextStatus::ok);
  if (c.expect == Expect::Letters) {
    EXPECT_EQ(result.text, normalize_document_text(c.text).text);
    EXPECT_EQ(result.note, std::nullopt);
  } else {
    EXPECT_EQ(result.note, kUnsureNote);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePageTest,
                         ::testing::Values(CodePageCase{"ItalianWindows1252", "WINDOWS-1252", kItalian},
                                           CodePageCase{"ItalianLatin1", "ISO-8859-1", kItalian},
                                           CodePageCase{"FrenchWindows1252", "WINDOWS-1252", kFrench},
                                           CodePageCase{"RussianWindows1251", "WINDOWS-1251", kRussian},
                                           CodePageCase{"RussianKoi8R", "KOI8-R", kRussian},
                                           CodePageCase{"UkrainianKoi8U", "KOI8-U", kUkrainian},
                                           CodePageCase{"UkrainianWindows1251", "WINDOWS-1251", kUkrainian},
                                           CodePageCase{"CzechWindows1250", "WINDOWS-1250", kCzech},
                                           CodePageCase{"PolishWindows1250", "WINDOWS-1250", kPolish},
                                           CodePageCase{"GreekWindows1253", "WINDOWS-1253", kGreek},
                                           CodePageCase{"GreekIso8859_7", "ISO-8859-7", kGreek},
                                           CodePageCase{"JapaneseShiftJis", "SHIFT_JIS", kJapanese},
                                           CodePageCase{"KoreanEucKr", "EUC-KR", kKorean},
                                           CodePageCase{"KoreanCp949", "CP949", kKoreanCp949},
                                           CodePageCase{"ChineseGb18030", "GB18030", kChineseSimplified},
                                           CodePageCase{"ChineseBig5", "BIG5", kChineseTraditional},
                                           CodePageCase{"MacRomanQuotes", "MACINTOSH", kMacQuotes},
                                           CodePageCase{"FrenchMacRoman", "MACINTOSH", kFrench},
                                           CodePageCase{"ShortBig5", "BIG5", "作業週五交。", Expect::Note},
                                           CodePageCase{"ShortCp949", "CP949", "똠방각하 숙제", Expect::Note}),
                         ardel::testing::CaseName());

DocumentText read_bytes(const std::string& bytes) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "notes.txt";
  write_file(path, bytes);
  return read_document_text(path, "txt");
}

// Byte strings read to a known text, with no note unless it says.
struct BytesCase {
  const char* name;
  std::string bytes;
  std::string text;
  std::optional<std::string_view> note = std::nullopt;

  friend void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }
};

class BytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesTest, ReadsAsTheText) {
  const auto& c = GetParam();
  const DocumentText result = read_bytes(c.bytes);
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text, c.text);
  EXPECT_EQ(result.note, c.note);
}

const std::string kEnglish = "Café ∑ — notes for week one.\nRead the café menu.";

INSTANTIATE_TEST_SUITE_P(
    Cases, BytesTest,
    ::testing::Values(
        // A curly apostrophe pasted from a Windows text into UTF-8 reads as itself.
        BytesCase{"Utf8WithOneStrayWindowsByte", "Read the caf\xC3\xA9 menu. It\x92s \xE2\x80\x94 good.",
                  "Read the café menu. It’s — good."},
        BytesCase{"Utf16LittleEndianWithoutMark", encode_text(kEnglish, "UTF-16LE"), kEnglish},
        BytesCase{"Utf16BigEndianWithoutMark", encode_text(kEnglish, "UTF-16BE"), kEnglish},
        BytesCase{"RussianUtf16WithoutMark", encode_text(kRussian, "UTF-16LE"),
                  normalize_document_text(kRussian).text},
        // 0x81 0x8D 0x8F 0x90 0x9D are no characters of Windows-1252; so many U+FFFD in so
        // short a text say that it may be read wrongly.
        BytesCase{"Windows1252UndefinedBytes",
                  encode_text(kFrench, "WINDOWS-1252") + " \x81\x8D\x8F\x90\x9D " +
                      encode_text("à bientôt", "WINDOWS-1252"),
                  normalize_document_text(kFrench).text + " \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD à bientôt",
                  kUnsureNote},
        // 0x85 0x40 is a pair no character of Shift_JIS has: the file is damaged, or not
        // Shift_JIS.
        BytesCase{"ShiftJisUnmappablePair",
                  encode_text(kJapanese, "SHIFT_JIS") + "\x85\x40" + encode_text("です。", "SHIFT_JIS"),
                  normalize_document_text(kJapanese).text + "\uFFFDです。", kUnsureNote}),
    ardel::testing::CaseName());

// The whole file is looked at: a stray byte in a long English start decides nothing about the
// Russian after it.
TEST(PlainTextEncoding, Utf8IsJudgedOnTheWholeFile) {
  std::string english;
  while (english.size() < 280 * 1024) english += "The quick brown fox jumps over the lazy dog.\n";
  english += "It\x92s the last English line.\n";
  const std::string russian = "Утилиты для работы с файлами.";
  const DecodedText decoded = decode_plain_text(english + russian);
  EXPECT_EQ(decoded.encoding, "UTF-8");
  EXPECT_EQ(decoded.reading, Reading::Sure);
  ASSERT_GE(decoded.text.size(), russian.size());
  EXPECT_EQ(decoded.text.substr(decoded.text.size() - russian.size()), russian);
}

// Bytes that are neither text in any code page nor UTF-16 never reach the text as NULs.
TEST(PlainTextEncoding, NulsAreNeverKept) {
  const DocumentText result = read_bytes(std::string("grade\0\0\0\x01\0\0 table", 17));
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text.find('\0'), std::string::npos);
  EXPECT_EQ(result.note, kUnsureNote);
}

}  // namespace
}  // namespace ardel
