// Plain text whose encoding a few hand rules used to get wrong with no word: real sentences,
// encoded by the test, read back through the decoder and read_document_text.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::decode_text;
using ardel::testing::encode_text;
using ardel::testing::write_file;

constexpr std::string_view kUnsureNote = "This file's characters may be read wrongly: save it as UTF-8";

DocumentText read_bytes(const std::string& bytes) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "notes.txt";
  write_file(path, bytes);
  return read_document_text(path, "txt");
}

std::string repeated(std::string_view text, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes) out.append(text);
  return out;
}

std::string normalized(std::string_view text) { return normalize_document_text(text).text; }

// How a reading came out: the true letters and no note, a note, or wrong letters with no word.
enum class Outcome { Right, Noted, WrongSilent };

Outcome outcome_of(const DocumentText& read, std::string_view truth) {
  if (read.note) return Outcome::Noted;
  return read.text == normalized(truth) ? Outcome::Right : Outcome::WrongSilent;
}

const std::string kTrademarks =
    "Open Word™ and type “hello” — it’s easy… Java™ and Oracle® are trademarks; the licence "
    "costs 20 € – “cheap”, they say. Don’t forget: Windows® 95™, Office™ and “Excel” — all ™.\n";

// Windows-1252 with its symbols, quotes and dashes reads as Windows-1252: MacRoman reads the
// same bytes as letters ("Wordô", "ìhelloî"), but no rarer page wins on a tie.
TEST(PlainTextCases, Windows1252SymbolsAreNotMacRoman) {
  for (const std::string& text : {std::string("Open Word™ and type “hello” — it’s easy…"),
                                  std::string("Java™ and Oracle®"), kTrademarks, repeated(kTrademarks, 5000)}) {
    const DecodedText decoded = decode_plain_text(encode_text(text, "WINDOWS-1252"));
    EXPECT_EQ(decoded.text, text);
  }
  const DocumentText long_read = read_bytes(encode_text(repeated(kTrademarks, 5000), "WINDOWS-1252"));
  EXPECT_EQ(outcome_of(long_read, repeated(kTrademarks, 5000)), Outcome::Right);
}

const std::string kChangelog =
    "ardel (1.4-2) unstable; urgency=medium\n\n  * Fix the build with the new compiler.\n"
    "  * Thanks to Américo Monteiro for the Portuguese translation.\n\n"
    " -- Sébastien Villemot <sebastien@debian.org>  Mon, 04 Mar 2024 10:11:12 +0100\n\n"
    "ardel (1.4-1) unstable; urgency=low\n\n  * New upstream release.\n  * Update the watch file.\n"
    "  * Drop the patch applied upstream; refresh the others.\n\n"
    " -- Sébastien Villemot <sebastien@debian.org>  Sat, 10 Feb 2024 09:00:00 +0100\n";

// UTF-8 with a few stray bytes of any kind stays UTF-8: its well-formed characters outweigh
// them. Windows quotes read as themselves, the rest as U+FFFD.
TEST(PlainTextCases, Utf8WithStrayBytesStaysUtf8) {
  struct Stray {
    std::string bytes;
    std::string reads_as;
  };
  const std::vector<Stray> strays{{"\x93quoted\x94 and it\x92s", "“quoted” and it’s"},
                                  {"\xED\xA0\xBD\xED\xB8\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
                                  {"\xC0\xAF", "\uFFFD\uFFFD"},
                                  {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"}};
  for (const Stray& stray : strays) {
    const std::string bytes = kChangelog + "  * Note: " + stray.bytes + ".\n";
    const DecodedText decoded = decode_plain_text(bytes);
    EXPECT_EQ(decoded.encoding, "UTF-8") << stray.reads_as;
    EXPECT_EQ(decoded.text, kChangelog + "  * Note: " + stray.reads_as + ".\n");
  }
}

const std::string kFrench =
    "Le cours d'économie présente les théories de la croissance. Les étudiants liront un chapitre "
    "par semaine et rédigeront une synthèse à la fin du trimestre ; la note finale tiendra compte "
    "de la participation en séance. L’élève doit rendre son œuvre « complète » avant la fête de Noël.\n";

// The encoding is judged on the whole file, not on how it begins: Windows-1252 at the head of
// a file that is UTF-8 after it reads as UTF-8, and the mixture is noted.
TEST(PlainTextCases, MixedFileIsJudgedOnTheWhole) {
  const std::string head = repeated(kFrench, 17 * 1024);
  const std::string tail = repeated(kFrench, 294 * 1024);
  const DecodedText decoded = decode_plain_text(encode_text(head, "WINDOWS-1252") + tail);
  EXPECT_EQ(decoded.encoding, "UTF-8");
  EXPECT_EQ(decoded.reading, Reading::Unsure);
  EXPECT_EQ(decoded.text.substr(decoded.text.size() - tail.size()), tail);
}

// Seven-bit encodings are all ASCII bytes with escapes: the detector reads them.
TEST(PlainTextCases, SevenBitEncodingsAreRead) {
  const std::string japanese =
      "日本語の授業では、毎週ひらがなとカタカナの練習をします。宿題は金曜日までに提出してください。";
  const std::string korean =
      "안녕하세요. 이 강의는 프로그래밍의 기초를 소개합니다. 숙제는 매주 금요일 자정까지 제출해야 합니다.";
  for (const auto& [text, encoding] : {std::pair{japanese, "ISO-2022-JP"}, std::pair{korean, "ISO-2022-KR"}}) {
    const DocumentText read = read_bytes(encode_text(text, encoding));
    EXPECT_EQ(read.text, normalized(text)) << encoding;
    EXPECT_EQ(read.note, std::nullopt) << encoding;
  }
}

// A short line of CJK in English notes may be well-formed UTF-8 by chance: not sure without
// more evidence.
TEST(PlainTextCases, ShortCjkInEnglishIsNeverSilentlyWrong) {
  const std::string english = "Meeting notes for Friday. Review the parser tests and the build.\n";
  for (const auto& [line, encoding] :
       {std::pair{"系统需要修复", "GBK"}, std::pair{"系統需要修復", "BIG5"}, std::pair{"ファイル", "SHIFT_JIS"},
        std::pair{"시스템", "EUC-KR"}, std::pair{"系统", "GBK"}}) {
    const std::string text = english + "Todo: " + line + "\n" + english;
    EXPECT_NE(outcome_of(read_bytes(encode_text(text, encoding)), text), Outcome::WrongSilent) << encoding;
  }
}

// Pages no candidate reads right show their doubt.
TEST(PlainTextCases, PagesReadWrongAreNoted) {
  const std::string cp850 = "Le préprocesseur lit le fichier à côté de l'éditeur; ça évite une étape.\n";
  const std::string latin9 = "Le nœud est prêt, ça coûte 5 €. Œuvre complète, sœur et cœur à l'été.\n";
  for (const auto& [text, encoding] :
       {std::pair{cp850, "CP850"}, std::pair{latin9, "ISO-8859-15"}, std::pair{repeated(cp850, 5000), "CP850"},
        std::pair{repeated(latin9, 5000), "ISO-8859-15"}}) {
    EXPECT_NE(outcome_of(read_bytes(encode_text(text, encoding)), text), Outcome::WrongSilent) << encoding;
  }
}

// A text written in a page, and how it must read.
struct PageCase {
  std::string text;
  const char* encoding;
  Outcome at_least;  // Right: must read right; Noted: must not be wrong with no word
};

void expect_outcomes(const std::vector<PageCase>& cases) {
  for (const PageCase& test : cases) {
    const Outcome outcome = outcome_of(read_bytes(encode_text(test.text, test.encoding)), test.text);
    if (test.at_least == Outcome::Right)
      EXPECT_EQ(outcome, Outcome::Right) << test.encoding << ": " << test.text.substr(0, 40);
    else
      EXPECT_NE(outcome, Outcome::WrongSilent) << test.encoding << ": " << test.text.substr(0, 40);
  }
}

// Pages whose readings are all letters, told apart by whether one language writes the
// letters together: a language in a page of another script's (Russian in GBK, French in
// EUC-JP's second plane), and sister pages of one script. Read right where the text says which
// page it is, never wrong without a word.
TEST(PlainTextCases, LettersOneLanguageWritesTellThePage) {
  const std::string bulgarian =
      "Да се зададе входящ файл с опции. Не е намерен файл в текущата директория; опитайте отново.\n";
  const std::string hebrew = "משימה מספר %d: לא ידוע. אין עצה להיום; נסו שוב מאוחר יותר בבקשה.\n";
  const std::string icelandic = "Þjóðhátíðardagurinn er sautjándi júní; nemendur skila verkefnum á föstudögum.\n";
  const std::string russian = "Этот курс знакомит студентов с основами алгоритмов и структур данных.\n";
  const std::string french =
      "Le cours d'économie présente les théories de la croissance; les étudiants liront un chapitre par "
      "semaine et rédigeront une synthèse à la fin du trimestre.\n";
  const std::string czech = "Svislé oddělení: prostor mezi buňkami. Musí to být číslo větší než nula.\n";
  const std::vector<PageCase> cases{
      {repeated(bulgarian, 500), "WINDOWS-1251", Outcome::Right},
      {repeated(hebrew, 500), "ISO-8859-8", Outcome::Right},
      {repeated(czech, 5000), "WINDOWS-1250", Outcome::Right},
      {repeated(icelandic, 5000), "WINDOWS-1252", Outcome::Noted},
      {repeated(russian, 500), "GBK", Outcome::Noted},
      {repeated(russian, 5000), "GBK", Outcome::Noted},
      {repeated(french, 500), "EUC-JP", Outcome::Noted},
      {repeated(french, 5000), "EUC-JP", Outcome::Noted},
  };
  expect_outcomes(cases);
}

// A reading is weighed by a language that writes its plain letters too, and a letter the
// language never writes costs as any of its script's: Friulian's "â ô î" are never read as
// Maori's "ā ō ī" in a Baltic page with no word, Maori writing none of "c d l s v". A list of
// places in many languages is no one language's, so a page's reading of it is never sure.
TEST(PlainTextCases, LettersAreWeighedWithTheirLanguagesPlainLetters) {
  const std::string friulian =
      "Il profîl colôr al a une lungjece no valide. La cualitât di une imagjin JPEG e scugne ve une compression "
      "tra 0 e 100. Impussibil otignî l'archivi dal certificât di root. No sta mai lâ daur ai colegaments "
      "simbolics. Il proces fi al e finît in maniere anormâl. Doprade par notificâ che la didascalie de tabele e "
      "je cambiade.\n";
  const std::string places =
      "Łódź, Kraków, Gdańsk, Wrocław; Brno, České Budějovice, Plzeň, Ústí nad Labem; München, Köln, Düsseldorf; "
      "Győr, Pécs, Székesfehérvár; Košice, Žilina, Prešov; Timişoara, Braşov; Ljubljana, Maribor, Celje.\n";
  const std::vector<PageCase> cases{
      {repeated(friulian, 5000), "ISO-8859-2", Outcome::Noted},
      {repeated(friulian, 5000), "ISO-8859-4", Outcome::Noted},
      {repeated(friulian, 5000), "ISO-8859-10", Outcome::Noted},
      {repeated(places, 5000), "ISO-8859-2", Outcome::Noted},
      {repeated(places, 5000), "WINDOWS-1250", Outcome::Noted},
  };
  expect_outcomes(cases);
}

// A page's reading that only a few characters tell from another's is sure only when those
// characters say so clearly, or the detector reads it so: a short Arabic note is no MacRoman
// ("ÂÊ «‰Ë‚"), and Finnish with a few loans ("šakki") in a Central European page is no
// Windows-1252 whose symbols begin words ("¹akkia").
TEST(PlainTextCases, ReadingsFewCharactersTellApartAreSureOnlyOnClearEvidence) {
  const std::string finnish =
      "Tiedostoa ei voitu avata, koska sinulla ei ole lukuoikeutta. Varmista, että hakemisto on olemassa.\n"
      "Valittu laite on varattu. Salasanan pitää olla vähintään kahdeksan merkkiä pitkä. Yritä myöhemmin.\n"
      "Käyttäjä lisättiin ryhmään. Näytä kaikki tiedostot. Tallenna muutokset ennen lopettamista.\n"
      "Pelaa šakkia tai lue šekin tiedot; Tšekin tasavalta ja Žitomir.\n";
  const std::vector<PageCase> cases{
      {"عذرًا، انتهى الوقت!\nالوقت ينفد...\n", "ISO-8859-6", Outcome::Noted},
      {repeated(finnish, 5000), "ISO-8859-2", Outcome::Noted},
      {repeated(finnish, 5000), "ISO-8859-4", Outcome::Noted},
      {repeated(finnish, 200'000), "ISO-8859-2", Outcome::Noted},
  };
  expect_outcomes(cases);
}

// ISO-8859-16, which ICU has no converter for, is read by the C library's table of it: Romanian's
// "ș ț" are no ISO-8859-2 "ş ţ", and Hungarian's "ű", Croatian's "č" and the Finnish "”" are
// never read as "ř", "š" and "ľ" with no word.
TEST(PlainTextCases, PagesIcuLacksAreReadByTheirTables) {
  const std::string romanian =
      "Studenții își țin caietele în ordine și știu să păstreze notițele: școala începe în septembrie, iar "
      "temele se predau vinerea până la miezul nopții.\n";
  const std::string hungarian =
      "Tűzoltó: a fűtés, a tűz és a gyűjtemény. Küldjön üzenetet, ha a műsor elkészült.\n";
  const std::string croatian = "Privatni ključ. Osobna vjerodajnica ključa. Potpis povezivanja glavnog ključa.\n";
  const std::string finnish =
      "”.prologue”-direktiivi ilman edeltävää ”.ent”-direktiiviä; käytetty vain lohkojen alustukseen.\n";
  const std::vector<PageCase> cases{
      {repeated(romanian, 500), "ISO-8859-16", Outcome::Right},
      {repeated(romanian, 5000), "ISO-8859-16", Outcome::Right},
      {repeated(hungarian, 500), "ISO-8859-16", Outcome::Noted},
      {repeated(hungarian, 200'000), "ISO-8859-16", Outcome::Noted},
      {repeated(croatian, 500), "ISO-8859-16", Outcome::Noted},
      {repeated(finnish, 500), "ISO-8859-16", Outcome::Noted},
  };
  expect_outcomes(cases);
}

// A long file is judged on a sample of it, which must hold every byte past ASCII the file does:
// a Spanish CP850 file whose one "Ó" sits far from the lines sampled is no CP437
// ("UBICACIαN"), and a German ISO-8859-15 file whose one "€" does so is no Windows-1252 "¤".
TEST(PlainTextCases, ACharacterOnlyFarFromTheSampleStillTellsThePage) {
  const std::string spanish =
      "El profesor explicará la lección el miércoles; los niños traerán su cuaderno y el diccionario.\n";
  const std::string german =
      "Die Übungen müssen bis Freitag abgegeben werden. Größere Änderungen bespricht man in der Sprechstunde.\n";
  // Past the lines the sample takes from the middle of the file's 16 stretches.
  const auto with_line_far_in = [](const std::string& line, const std::string& rare) {
    std::string text = repeated(line, 108'000);
    text += rare;
    return text + repeated(line, 92'000);
  };
  const std::vector<PageCase> cases{
      {with_line_far_in(spanish, "UBICACIÓN: el aula nueva.\n"), "CP850", Outcome::Noted},
      {with_line_far_in(german, "Die Gebühr beträgt 5 € pro Semester.\n"), "ISO-8859-15", Outcome::Noted},
  };
  expect_outcomes(cases);
}

// A byte the page has no character for (Windows-1252's 0x81, Windows-1251's 0x98, Windows-1253's
// 0xD2) says the page is not the file's or the file is damaged: the reading shows U+FFFD with
// the note, never as sure.
TEST(PlainTextCases, AByteThePageHasNoCharacterForLeavesTheReadingInDoubt) {
  struct Case {
    std::string text;
    const char* encoding;
    char undefined;
  };
  const std::vector<Case> cases{
      {repeated(kFrench, 5000), "WINDOWS-1252", '\x81'},
      {repeated("Этот курс знакомит студентов с основами алгоритмов и структур данных.\n", 5000), "WINDOWS-1251",
       '\x98'},
      {repeated("Οι φοιτητές παραδίδουν τις εργασίες κάθε Παρασκευή.\n", 5000), "WINDOWS-1253", '\xD2'},
  };
  for (const Case& test : cases) {
    std::string bytes = encode_text(test.text, test.encoding);
    const std::size_t middle = bytes.find('\n', bytes.size() / 2) + 1;
    bytes.insert(middle, 1, test.undefined);
    const DocumentText read = read_bytes(bytes);
    EXPECT_EQ(read.note, std::optional<std::string>(kUnsureNote)) << test.encoding;
  }
}

// A long file's sample is cut only between characters and ends each cut line, so that the
// sample has no U+FFFD the file has not (a character cut in two, two ISO-2022 escapes side by
// side) and a long line of any page reads right and sure.
TEST(PlainTextCases, LongLinesAreSampledWithoutCuttingACharacter) {
  const std::string japanese =
      "日本語の授業では、毎週ひらがなとカタカナの練習をします。 宿題は金曜日までに提出してください。 ";
  const std::string chinese =
      "本课程介绍算法和数据结构的基础知识。 作业每周五午夜前提交， 期末考试在学期末举行。 ";
  // Lines of some 3 KB, more of them than the sample holds.
  const auto long_lines = [](const std::string& sentence) {
    return repeated(repeated(sentence, 3000) + "\n", 200'000);
  };
  const std::vector<std::pair<std::string, const char*>> cases{
      {long_lines(japanese), "ISO-2022-JP"}, {long_lines(japanese), "SHIFT_JIS"}, {long_lines(chinese), "GB18030"},
      {long_lines(chinese), "GBK"},          {long_lines(japanese), "EUC-JP"},
  };
  for (const auto& [text, encoding] : cases) {
    const std::string bytes = encode_text(text, encoding);
    const DecodedText decoded = decode_plain_text(bytes);
    EXPECT_EQ(decoded.reading, Reading::Sure) << encoding;
    EXPECT_EQ(decoded.text, text) << encoding;
  }
}

// ASCII stays ASCII in the pages that share its bytes: ISO-2022-KR's and Shift_JIS's backslash
// is a backslash, not a won or yen sign; and EUC-JP reads as the Unix tools read it, its wave
// dash and minus U+301C and U+2212.
TEST(PlainTextCases, PagesKeepAsciiAndReadAsTheUnixToolsRead) {
  const std::string korean_path =
      "숙제는 C:\\수업\\과제 폴더에 저장하세요. 이 강의는 프로그래밍의 기초를 소개합니다. 경로는 \\n 없이 "
      "씁니다.\n";
  const std::string japanese_path =
      "宿題は C:\\授業\\課題 に保存してください。日本語の授業では毎週練習をします。\n";
  const std::string japanese_dash =
      "リトライ毎に 1〜5 秒待つ。ユ−ザ ID は 0〜9 の数字です。日本語の授業では毎週練習をします。\n";
  // KS X 1001's middle dot, hyphen, dash, tilde, wave dash and circled dot, which ICU's
  // ISO-2022-KR alone reads by IBM's table.
  const std::string korean_symbols =
      "강의 일정·과제 안내: 1∼3 주차 ― 기초, 4～6 주차 ⊙ 실습. 소프트\u00ADhyphen 도 있습니다.\n";
  for (const auto& [text, encoding] :
       {std::pair{korean_path, "ISO-2022-KR"}, std::pair{korean_symbols, "ISO-2022-KR"},
        std::pair{repeated(korean_symbols, 2000), "EUC-KR"}, std::pair{repeated(japanese_path, 2000), "CP932"},
        std::pair{repeated(japanese_dash, 2000), "EUC-JP"}}) {
    const DecodedText decoded = decode_plain_text(encode_text(text, encoding));
    EXPECT_EQ(decoded.text, text) << encoding;
  }
}

// Every character of KS X 1001, written in ISO-2022-KR, reads as iconv reads it in EUC-KR (ICU
// alone reads six of them by IBM's table), one row a line, the characters apart; but the euro
// sign, registered sign and Korean postal mark added to the set in 1998 and 2002, which ICU's
// ISO-2022-KR does not know.
TEST(PlainTextCases, EveryKsX1001CharacterReadsAsTheUnixToolsRead) {
  std::string text = "한국어 기호 표:\n";
  for (int row = 0xA1; row <= 0xFE; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) {
      if (row == 0xA2 && cell >= 0xE6 && cell <= 0xE8) continue;
      const std::string euc{static_cast<char>(row), static_cast<char>(cell)};
      try {
        text += decode_text(euc, "EUC-KR") + " ";
      } catch (const std::runtime_error&) {
        // a position the set leaves empty
      }
    }
    text += "\n";
  }
  const DecodedText decoded = decode_plain_text(encode_text(text, "ISO-2022-KR"));
  EXPECT_EQ(decoded.encoding.find("ISO_2022"), 0U) << decoded.encoding;
  // Row by row, so that a failure names its row.
  std::istringstream want(text);
  std::istringstream got(decoded.text);
  int row = 0;
  for (std::string want_line, got_line; std::getline(want, want_line); ++row) {
    std::getline(got, got_line);
    EXPECT_EQ(got_line, want_line) << "row " << row;
  }
}

// UTF-32 of either byte order without a mark, by its NULs.
TEST(PlainTextCases, Utf32WithoutMark) {
  const std::string text = "Café notes — week one. Введение в программирование. 日本語.\n";
  for (const char* encoding : {"UTF-32LE", "UTF-32BE"}) {
    const DocumentText read = read_bytes(encode_text(text, encoding));
    EXPECT_EQ(read.text, normalized(text)) << encoding;
    EXPECT_EQ(read.note, std::nullopt) << encoding;
  }
}

// What is decoded follows the text kept, not the bytes: a file of NULs or compressed data
// beyond its text is not decoded to its end.
TEST(PlainTextCases, DecodingStopsAtTheTextKept) {
  std::string notes = repeated("Week one: sorting and searching.\n", 1 << 20);
  notes.append(std::string(std::size_t{50} << 20, '\0'));
  const DecodedText decoded = decode_plain_text(notes, TextEnding::Whole, kMaxDocumentTextChars);
  EXPECT_LT(decoded.text.size(), std::size_t{4} << 20);
  std::string data;
  for (std::uint32_t state = 1; data.size() < (std::size_t{20} << 20);) {
    state = state * 1664525U + 1013904223U;
    data.push_back(static_cast<char>(state >> 24U));
  }
  const DecodedText garbage = decode_plain_text(data, TextEnding::Whole, kMaxDocumentTextChars);
  EXPECT_LT(garbage.text.size(), std::size_t{2} << 20);
  EXPECT_EQ(garbage.reading, Reading::Unsure);
}

// The class: sentences of many languages in every code page that holds them, at a short and
// a longer length. Never wrong letters with no word.
struct Sentence {
  const char* language;
  std::string text;
};

const std::vector<Sentence> kSentences{
    {"English", "Read chapter three before the lab; the café opens at nine — don’t be late.\n"},
    {"French", kFrench},
    {"German",
     "Die Übungen müssen bis Freitag abgegeben werden. Größere Änderungen bespricht man in der Sprechstunde.\n"},
    {"Spanish",
     "El profesor explicará la lección el miércoles; los niños traerán su cuaderno y el diccionario español.\n"},
    {"Czech", "Příliš žluťoučký kůň úpěl ďábelské ódy. Studenti odevzdají domácí úkol každý pátek do půlnoci.\n"},
    {"Polish",
     "Zażółć gęślą jaźń. Studenci oddają zadanie domowe w każdy piątek przed północą, a egzamin jest w "
     "czerwcu.\n"},
    {"Russian",
     "Этот курс знакомит студентов с основами алгоритмов и структур данных. Домашние задания сдаются в "
     "пятницу.\n"},
    {"Greek", "Οι φοιτητές παραδίδουν τις εργασίες κάθε Παρασκευή. Η εξέταση γίνεται στο τέλος του εξαμήνου.\n"},
    {"Turkish", "Öğrenciler ödevlerini her cuma gece yarısına kadar teslim eder; sınav dönem sonunda yapılır.\n"},
    {"Japanese", "日本語の授業では、毎週ひらがなとカタカナの練習をします。宿題は金曜日までに提出してください。\n"},
    {"Chinese", "本课程介绍算法和数据结构的基础知识。作业每周五午夜前提交，期末考试在学期末举行。\n"},
    {"Korean",
     "안녕하세요. 이 강의는 프로그래밍의 기초를 소개합니다. 숙제는 매주 금요일 자정까지 제출해야 합니다.\n"},
};

const std::vector<const char*> kCodePages{
    "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1252", "WINDOWS-1253", "WINDOWS-1254", "ISO-8859-2", "ISO-8859-5",
    "ISO-8859-7",   "KOI8-R",       "MACINTOSH",    "SHIFT_JIS",    "EUC-JP",       "GBK",        "BIG5",
    "EUC-KR",       "ISO-2022-JP",  "UTF-16LE",     "UTF-16BE",     "UTF-32LE",     "UTF-8"};

TEST(PlainTextCases, EveryCodePageIsReadRightOrNoted) {
  std::size_t tried = 0;
  for (const Sentence& sentence : kSentences) {
    for (const char* encoding : kCodePages) {
      std::string bytes;
      try {
        bytes = encode_text(sentence.text, encoding);
      } catch (const std::runtime_error&) {
        continue;  // the page cannot hold the language
      }
      const std::string longer = repeated(sentence.text, 2000);
      const Outcome short_read = outcome_of(read_bytes(bytes), sentence.text);
      const Outcome long_read = outcome_of(read_bytes(encode_text(longer, encoding)), longer);
      EXPECT_NE(short_read, Outcome::WrongSilent) << sentence.language << " " << encoding;
      EXPECT_NE(long_read, Outcome::WrongSilent) << sentence.language << " " << encoding;
      ++tried;
    }
  }
  EXPECT_GT(tried, kSentences.size() * 3);
}

}  // namespace
}  // namespace ardel
