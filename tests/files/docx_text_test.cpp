// DOCX text: the walk over runs, paragraphs and tables, and every way a file can fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/docx/reader.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::docx_part;

// Writes the part into a DOCX under a temporary home and reads it back through read_document_text,
// so a case covers the archive and the walk together. The home is local to the call: only the
// result outlives it, and the path must not be used afterwards.
DocumentText read_docx_file(const std::string& part) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  ardel::testing::write_docx(path, part);
  return read_document_text(path, "docx");
}

// The text goes into the XML as it stands, with no escaping. Cases rely on this to pass entities
// such as &amp; or a raw \xE9 byte, so a caller who wants a literal ampersand or angle bracket has
// to escape it first.
std::string paragraph(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
std::string cell(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }

struct WalkCase {
  const char* name;
  std::string part;
  std::string text;
};

class DocxWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(DocxWalkTest, ReadsTheBody) {
  const DocumentText result = read_docx_file(GetParam().part);
  // An assertion, because comparing the text of a failed read would only hide the cause; the
  // streamed note tells why the read failed.
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, GetParam().text);
}

// The separators depend on the place: a line feed between paragraphs and between rows, a tab
// between cells, a space between paragraphs of one cell. The tag form matters too. One self-closed
// paragraph between a and b leaves "a\nb", while three start and end tag pairs leave a single
// blank line, "a\n\nb". Likewise <w:br/> gives a line feed but <w:br></w:br> gives nothing, so
// rewriting one form as the other changes what a case tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxWalkTest,
    ::testing::Values(
        WalkCase{"Paragraphs", docx_part(paragraph("One") + paragraph("Two")), "One\nTwo"},
        WalkCase{"RunsJoin", docx_part("<w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:t>lo</w:t></w:r></w:p>"), "Hello"},
        WalkCase{"TableRowsAndCells",
                 docx_part("<w:tbl><w:tr>" + cell(paragraph("A")) + cell(paragraph("B")) + "</w:tr><w:tr>" +
                           cell(paragraph("C")) + cell(paragraph("D")) + "</w:tr></w:tbl>"),
                 "A\tB\nC\tD"},
        WalkCase{"ParagraphsInACellJoinBySpaces",
                 docx_part("<w:tbl><w:tr>" + cell(paragraph("X") + paragraph("Y")) + "</w:tr></w:tbl>"), "X Y"},
        WalkCase{"EntitiesAndReferencesDecoded",
                 docx_part(paragraph("R&amp;D &lt;&gt; &quot;q&quot; &apos;s&apos; &#233;&#x2713;")),
                 "R&D <> \"q\" 's' \u00e9\u2713"},
        WalkCase{"EmptyParagraphAddsNothing", docx_part(paragraph("a") + "<w:p/>" + paragraph("b")), "a\nb"},
        WalkCase{"EmptyParagraphsCollapse",
                 docx_part(paragraph("a") + "<w:p></w:p><w:p></w:p><w:p></w:p>" + paragraph("b")), "a\n\nb"},
        WalkCase{"BreaksAreLineFeeds",
                 docx_part("<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/><w:t>c</w:t></w:r></w:p>"), "a\nb\nc"},
        WalkCase{"BreakWithEndTagAddsNothing",
                 docx_part("<w:p><w:r><w:t>a</w:t><w:br></w:br><w:t>b</w:t></w:r></w:p>"), "ab"},
        WalkCase{"TabInARun", docx_part("<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>"), "a\tb"},
        WalkCase{"TabStopsInParagraphPropertiesAreNotTabs",
                 docx_part("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs>"
                           "</w:pPr><w:r><w:t>a</w:t></w:r></w:p>"),
                 "a"},
        WalkCase{"SpacesKeptInsideText",
                 docx_part("<w:p><w:r><w:t xml:space=\"preserve\">a </w:t><w:t xml:space=\"preserve\"> "
                           "</w:t><w:t>b</w:t></w:r></w:p>"),
                 "a  b"},
        WalkCase{"TextOutsideTextElementsIgnored",
                 docx_part("<w:p>loose<w:r><w:instrText>PAGE</w:instrText><w:t>kept</w:t>"
                           "</w:r></w:p>"),
                 "kept"},
        WalkCase{"CdataCommentsAndInstructionsIgnored",
                 docx_part("<w:p><w:r><w:t>a<![CDATA[hidden]]><!-- note --><?pi x?>b</w:t></w:r></w:p>"), "ab"},
        WalkCase{"OtherPrefixGivesNoText", docx_part("<x:p><x:r><x:t>invisible</x:t></x:r></x:p>", "x"), ""},
        WalkCase{"NoParagraphsIsEmpty", docx_part(""), ""}),
    ardel::testing::CaseName());

struct FailureCase {
  const char* name;
  std::string part;
  std::string note;  // empty: any note starting with "Couldn't read this .docx: "
};

class DocxPartFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DocxPartFailureTest, IsAnErrorWithANote) {
  const DocumentText result = read_docx_file(GetParam().part);
  EXPECT_EQ(result.status, TextStatus::error);
  ASSERT_TRUE(result.note.has_value());
  // Cases with an empty note pin only the prefix, which leaves the wording of the XML fault free
  // to change.
  if (GetParam().note.empty()) {
    EXPECT_EQ(result.note->rfind("Couldn't read this .docx: ", 0), 0u) << *result.note;
    // The note has to be longer than the prefix, so a prefix with no reason after it fails.
    EXPECT_GT(result.note->size(), std::string("Couldn't read this .docx: ").size());
  } else {
    EXPECT_EQ(*result.note, GetParam().note);
  }
  // Text gathered before the fault must not leak out: in MismatchedEndTag the "a" comes before the
  // wrong tag, yet the result holds no text.
  EXPECT_EQ(result.text, "");
}

// An XML declaration may stand only at the very start, so DocumentType writes its own and drops
// the one from docx_part by skipping as many bytes as the literal is long. That literal must match
// what docx_part puts first, or the cut lands in the wrong place. In NotUtf8 the byte E9 announces
// a three-byte character, but the "<" of the end tag follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocxPartFailureTest,
    ::testing::Values(FailureCase{"MismatchedEndTag", docx_part("<w:p><w:r><w:t>a</w:r></w:t></w:p>"), ""},
                      FailureCase{"CutOffXml", docx_part(paragraph("a")).substr(0, 200), ""},
                      FailureCase{"DocumentType",
                                  "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"boom\">]>" +
                                      docx_part(paragraph("&e;"))
                                          .substr(std::string("<?xml version=\"1.0\" "
                                                              "encoding=\"UTF-8\" standalone=\"yes\"?>\n")
                                                      .size()),
                                  "Couldn't read this .docx: document type declarations are not allowed"},
                      FailureCase{"ExternalEntityIsNeverLoaded",
                                  "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                  "<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&e;</w:t></w:r></w:p>"
                                  "</w:body></w:document>",
                                  "Couldn't read this .docx: document type declarations are not allowed"},
                      FailureCase{"NotUtf8", docx_part(paragraph("caf\xE9")),
                                  "The document body is not valid UTF-8 text."}),
    ardel::testing::CaseName());

// XML without a document type knows just five named entities, so &nope; is an error. Unlike the
// notes in the table above, this one must not start with "Couldn't read", and it must name the
// entity.
TEST(DocxText, UndeclaredEntityGivesTheReadersDescriptionAlone) {
  const DocumentText result = read_docx_file(docx_part(paragraph("a &nope; b")));
  EXPECT_EQ(result.status, TextStatus::error);
  ASSERT_TRUE(result.note.has_value());
  // rfind with position 0 looks at the start alone, so npos here means that the note does not
  // begin with these words.
  EXPECT_EQ(result.note->rfind("Couldn't read", 0), std::string::npos) << *result.note;
  EXPECT_NE(result.note->find("nope"), std::string::npos) << *result.note;
}

struct ArchiveCase {
  const char* name;
  ardel::testing::ZipEntries entries;  // empty: the file is not an archive at all
  std::string note;
};

class DocxArchiveTest : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(DocxArchiveTest, IsAnErrorWithANote) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  if (GetParam().entries.empty()) {
    ardel::testing::write_file(path, "PK\x03\x04 but not really an archive");
  } else {
    ardel::testing::write_zip(path, GetParam().entries);
  }
  const DocumentText result = read_document_text(path, "docx");
  EXPECT_EQ(result.status, TextStatus::error);
  // The note is an optional compared with a plain string. An absent note equals no string, so this
  // line also fails when there is none.
  EXPECT_EQ(result.note, GetParam().note);
}

// A readable archive without a body gets a different note from a file that is no archive. The
// entry name is matched by case: "Word/Document.xml" holds a good body and still counts as no
// body.
INSTANTIATE_TEST_SUITE_P(Cases, DocxArchiveTest,
                         ::testing::Values(ArchiveCase{"NotAZip", {}, "Not a valid .docx file."},
                                           ArchiveCase{"NoBody",
                                                       {{"word/other.xml", "<x/>"}},
                                                       "Not a valid .docx file (no document body)."},
                                           ArchiveCase{"BodyNameIsExact",
                                                       {{"Word/Document.xml", docx_part(paragraph("a"))}},
                                                       "Not a valid .docx file (no document body)."}),
                         ardel::testing::CaseName());

// This calls read_docx_text directly, so the error is checked as that function gives it: the
// system's words for a missing file, with no prefix.
TEST(DocxText, MissingFileGivesTheSystemText) {
  ardel::testing::TempHome home;
  const auto result = read_docx_text(home.root() / "gone.docx");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory");
}

TEST(DocxText, PartCutAtTheLimitIsReadToTheCut) {
  // The last paragraph straddles the limit with a two-byte character split by the cut: the
  // text before the cut is read, the split character and the broken XML after it dropped.
  const std::string empty = docx_part("");
  // Cutting an empty part before </w:body> leaves an open body to which paragraphs can be added;
  // the closing tags are put back by hand at the end.
  std::string part = empty.substr(0, empty.find("</w:body>")) + paragraph("first");
  // The loop stops adding filler while more than 100 bytes are still free. The opening tags below
  // take 15 of them, so at least 85 remain for the y run and the subtraction that sizes it cannot
  // wrap below zero.
  const std::string filler = paragraph(std::string(1000, 'x'));
  while (part.size() + filler.size() < kMaxDocxPartBytes - 100) part += filler;
  part += "<w:p><w:r><w:t>";
  // The y run ends one byte short of the limit. The first two-byte character then has its first
  // byte as the last one inside the limit and its second byte just past it.
  part += std::string(kMaxDocxPartBytes - 1 - part.size(), 'y') + "\u00e9\u00e9";
  part += "</w:t></w:r></w:p></w:body></w:document>";
  const DocumentText result = read_docx_file(part);
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text.rfind("first\n" + std::string(1000, 'x') + "\n", 0), 0u);
  EXPECT_TRUE(result.truncated);
}

// Each crafted file is read to a clear outcome: a text held to the limit, or the reason
// it cannot be read; the bombs unpack past the longest text node the reader holds.
struct CraftedCase {
  // Doubles as the key into the crafted files, so it must equal a name that crafted_docx_files
  // gives.
  const char* name;
  TextStatus status;
  std::string start;  // of the text, or the whole note
};

class DocxCraftedTest : public ::testing::TestWithParam<CraftedCase> {};

TEST_P(DocxCraftedTest, GivesItsTextOrWhyNot) {
  const CraftedCase& expected = GetParam();
  // The full set is built anew for each case, and the case then picks its own file by name.
  const auto files = ardel::testing::crafted_docx_files(16 << 20, 4 << 20);
  const auto crafted =
      std::find_if(files.begin(), files.end(), [&](const auto& file) { return file.name == expected.name; });
  // Has to stay an assertion ahead of the lines below, which dereference the iterator: a name with
  // no match would otherwise read past the end of the list.
  ASSERT_NE(crafted, files.end());
  ardel::testing::TempHome home;
  const auto path = home.root() / (crafted->name + ".docx");
  crafted->write(path);
  const DocumentText result = read_document_text(path, "docx");
  EXPECT_EQ(result.status, expected.status) << result.note.value_or("");
  if (expected.status == TextStatus::ok) {
    // Only the start is compared, as these texts run up to the limit. A text shorter than the
    // expected start fails as well, since substr then returns less.
    EXPECT_EQ(result.text.substr(0, expected.start.size()), expected.start);
    EXPECT_TRUE(result.truncated);
  } else {
    EXPECT_EQ(result.note, expected.start);
    EXPECT_EQ(result.text, "");
  }
}

// The two bombs end differently: many short paragraphs are read until the text is full and
// reported as truncated, while a single overlong run is refused with a note.
INSTANTIATE_TEST_SUITE_P(
    Crafted, DocxCraftedTest,
    ::testing::Values(
        CraftedCase{"bad_crc", TextStatus::error, "Couldn't read this .docx: the file is damaged (CRC error)"},
        CraftedCase{"body_not_utf8", TextStatus::error, "The document body is not valid UTF-8 text."},
        CraftedCase{"document_type", TextStatus::error,
                    "Couldn't read this .docx: document type declarations are not allowed"},
        CraftedCase{"nested_tables", TextStatus::error,
                    "Couldn't read this .docx: its content is nested too deeply"},
        CraftedCase{"long_level_text", TextStatus::ok,
                    std::string(100, 'x') + " item\n" + std::string(100, 'x') + " item\n"},
        CraftedCase{"long_equation", TextStatus::ok, "(a+b)/2+(a+b)/2+"},
        CraftedCase{"text_run_bomb", TextStatus::error,
                    "Couldn't read this .docx: a run of text in it is too long"},
        CraftedCase{"paragraph_bomb", TextStatus::ok, "Words and words.\nWords and words.\n"}),
    ardel::testing::CaseName());

// Text past the limit is never walked: a fault beyond it costs nothing.
TEST(DocxText, TheWalkEndsOnceTheTextIsFull) {
  // The loop counts markup as well as text. A paragraph is 99 letters plus 33 bytes of tags, 132
  // bytes in all, and yields 100 characters with its line feed. Twice the limit in bytes therefore
  // gives about one and a half times the limit in text, enough to fill it before the fault.
  std::string body;
  while (body.size() < 2 * kMaxDocumentTextChars) body += paragraph(std::string(99, 'a'));
  // The crossed end tags are those of MismatchedEndTag, which fail a short document; here they lie
  // beyond the point where the walk stops.
  const DocumentText result = read_docx_file(docx_part(body + "<w:p><w:r><w:t>b</w:r></w:t></w:p>"));
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_TRUE(result.truncated);
  // The text is ASCII, so its size in bytes equals its count of characters.
  EXPECT_EQ(result.text.size(), kMaxDocumentTextChars);
}

TEST(DocxText, DamagedArchivesNeverEndTheProgram) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  ardel::testing::write_docx(path, docx_part(paragraph("Some words") + paragraph("More words")));
  std::string good;
  {
    // Binary mode keeps the archive's bytes as they are on disk, and the scope closes the file
    // before the damage is done in memory.
    std::ifstream in(path, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Positions are sampled seven bytes apart to keep the run short. Each is used twice: once to
  // change a byte, once to cut the archive there. The first round gives an empty prefix.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    std::string bytes = good;
    // XOR with a nonzero value always changes the byte, and it is done on a copy because the
    // prefix below still views the good bytes.
    bytes[cut] = static_cast<char>(bytes[cut] ^ 0x5A);
    const auto result = docx_text_from_bytes(bytes);
    // Success is allowed too, since a changed byte may lie where it does no harm; what counts is
    // that a failure carries a reason and that the call returns.
    if (!result) {
      EXPECT_FALSE(result.error().empty());
    }
    const auto prefix = docx_text_from_bytes(std::string_view(good).substr(0, cut));
    if (!prefix) {
      EXPECT_FALSE(prefix.error().empty());
    }
  }
}

}  // namespace
}  // namespace ardel
