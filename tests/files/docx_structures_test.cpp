// DOCX text of the structures Word and LibreOffice write: text boxes, equations, list
// numbers, special run content, footnotes and endnotes, tables inside tables.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::wordml_part;
using ardel::testing::ZipEntries;

// Checks the text read from document structures by building the package parts as strings, writing
// them to a temporary docx, reading that and comparing the whole result. Small builders nest into
// a body, and read_parts does the writing and reading for every test. The parameterized fixtures
// differ in the parts they add: none, a numbering part, numbering with paragraph styles, or
// numbering with list styles. List ids in a case refer to the numbering part of its own fixture,
// so changing a definition there changes the expected labels of many cases. Standalone tests bring
// the special parts they need.
std::string document(const std::string& body) { return wordml_part("document", "<w:body>" + body + "</w:body>"); }
// The text is not escaped here, so callers write entities themselves. xml:space="preserve" keeps
// spaces at the edges, as in run("The mean is "), which separate the text from the next run.
std::string run(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string paragraph(const std::string& inner) { return "<w:p>" + inner + "</w:p>"; }
// A w:tc holds block content, so callers pass paragraphs or a whole nested table, not bare runs.
std::string cell(const std::string& inner) { return "<w:tc>" + inner + "</w:tc>"; }
std::string row(const std::string& cells) { return "<w:tr>" + cells + "</w:tr>"; }
std::string table(const std::string& rows) { return "<w:tbl>" + rows + "</w:tbl>"; }

// Each entry is the path of a part inside the package and its content. The file is written and
// read while the temporary home is in scope; only the returned value outlives it.
DocumentText read_parts(const ZipEntries& parts) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  ardel::testing::write_docx_parts(path, parts);
  return read_document_text(path, "docx");
}

// Shared by all the parameterized fixtures in this namespace. `body` is the inside of w:body and
// `text` the exact result, without a line break at the end; what the list ids and style names in
// the body mean depends on the fixture that runs the case.
struct StructureCase {
  const char* name;
  std::string body;
  std::string text;
};

// Gives the reader only the main document part, so cases for this fixture cannot expect list
// numbers, styles or notes.
class DocxStructureTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(DocxStructureTest, ReadsTheBody) {
  const DocumentText result = read_parts({{"word/document.xml", document(GetParam().body)}});
  // A failed read ends the case here and prints the reader's note, if it has one, instead of a
  // confusing text difference.
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, GetParam().text);
}

// A text box as Word 2010 and later write it: a DrawingML choice and a VML fallback, each
// with the same content.
std::string text_box(const std::string& content) {
  // The same content is written twice, so a reader that takes both branches doubles the text and
  // one that takes neither loses it. The result is a single run that can stand between other runs
  // of a paragraph, while `content` has to be block content such as paragraphs.
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic>"
         "<a:graphicData><wps:wsp><wps:txbx><w:txbxContent>" +
         content +
         "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>"
         "</mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
         content + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
}

// Ruby as Word writes it: the reading (w:rt) before its base text (w:rubyBase).
std::string ruby(const std::string& base, const std::string& reading) {
  // The arguments come as base, then reading, the reverse of their order in the XML. The ruby is
  // itself inside a run and holds further runs in w:rt and w:rubyBase, so the text lies in a run
  // within a run; the end of an inner run is not the end of the outer one.
  return "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/><w:hps w:val=\"10\"/>"
         "<w:hpsRaise w:val=\"18\"/><w:hpsBaseText w:val=\"21\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr><w:rt>"
         "<w:r><w:rPr><w:sz w:val=\"10\"/></w:rPr><w:t xml:space=\"preserve\">" +
         reading + "</w:t></w:r></w:rt><w:rubyBase>" + run(base) + "</w:rubyBase></w:ruby></w:r>";
}

// Equation text stands in m:t, not w:t. It is not escaped either, which lets a case pass "a&lt;b
// &amp; c" and expect the decoded characters.
std::string math_run(const std::string& text) { return "<m:r><m:t>" + text + "</m:t></m:r>"; }
// Both arguments are markup, usually from math_run, not plain text.
std::string fraction(const std::string& num, const std::string& den) {
  return "<m:f><m:num>" + num + "</m:num><m:den>" + den + "</m:den></m:f>";
}
// Like the fraction, takes markup for both parts, so structures can be nested.
std::string superscript(const std::string& base, const std::string& sup) {
  return "<m:sSup><m:e>" + base + "</m:e><m:sup>" + sup + "</m:sup></m:sSup>";
}

// A box's paragraphs get lines of their own and split the paragraph that holds them: "Before",
// "One", "Two" and "after" make four lines. In a table cell a line break would end the row, so
// there the box follows its paragraph after a space, "A Box". The case with two choices uses plain
// runs, so only the position of a choice decides which is read, and the fallback counts just when
// there is no choice.
INSTANTIATE_TEST_SUITE_P(
    TextBoxes, DocxStructureTest,
    ::testing::Values(
        StructureCase{"ReadOnceOnALineOfItsOwn",
                      paragraph(run("This paragraph anchors a text box.") +
                                text_box(paragraph(run("TEXTBOXWORD Key fact")))) +
                          paragraph(run("After")),
                      "This paragraph anchors a text box.\nTEXTBOXWORD Key fact\nAfter"},
        StructureCase{
            "SplitsTheParagraphAroundIt",
            paragraph(run("Before") + text_box(paragraph(run("One")) + paragraph(run("Two"))) + run("after")),
            "Before\nOne\nTwo\nafter"},
        StructureCase{"FallbackWhenNoChoice",
                      paragraph(run("Lead") +
                                "<w:r><mc:AlternateContent><mc:Fallback><w:pict><v:shape><v:textbox>"
                                "<w:txbxContent>" +
                                paragraph(run("Old box")) +
                                "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
                                "</mc:AlternateContent></w:r>"),
                      "Lead\nOld box"},
        StructureCase{
            "OnlyTheFirstChoice",
            paragraph("<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">" + run("first") +
                      "</mc:Choice><mc:Choice Requires=\"wpg\">" + run("second") + "</mc:Choice><mc:Fallback>" +
                      run("fallback") + "</mc:Fallback></mc:AlternateContent></w:r>"),
            "first"},
        StructureCase{
            "InACellStaysInTheRow",
            table(row(cell(paragraph(run("A") + text_box(paragraph(run("Box"))))) + cell(paragraph(run("B"))))),
            "A Box\tB"}),
    ardel::testing::CaseName());

// Linear text needs brackets where the layout showed the grouping: a+b over 2 becomes "(a+b)/2",
// while the single 2 stays bare. Scripts follow the same pattern, "x^2" beside "a_(n+1)", but a
// root has brackets even around a lone x. The delimiter case names no separator, so its two parts
// are joined by "|", and the space after the limits of the sum keeps the operand apart from the
// upper limit. Display equations take a line each, also when text comes before them in the same
// paragraph.
INSTANTIATE_TEST_SUITE_P(
    Equations, DocxStructureTest,
    ::testing::Values(
        StructureCase{"InlineFraction",
                      paragraph(run("The mean is ") + "<m:oMath>" + fraction(math_run("a+b"), math_run("2")) +
                                "</m:oMath>" + run(" here.")),
                      "The mean is (a+b)/2 here."},
        StructureCase{"DisplayOnItsOwnLine",
                      paragraph(run("Hence")) +
                          paragraph("<m:oMathPara><m:oMath>" + superscript(math_run("x"), math_run("2")) +
                                    math_run("=4") + "</m:oMath></m:oMathPara>") +
                          paragraph(run("So")),
                      "Hence\nx^2=4\nSo"},
        StructureCase{"DisplayAfterTextInTheSameParagraph",
                      paragraph(run("Solve") + "<m:oMathPara><m:oMath>" + math_run("y=1") + "</m:oMath><m:oMath>" +
                                math_run("z=2") + "</m:oMath></m:oMathPara>") +
                          paragraph(run("Done")),
                      "Solve\ny=1\nz=2\nDone"},
        StructureCase{
            "RadicalScriptsAndDelimiters",
            paragraph("<m:oMath><m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + math_run("x") +
                      "</m:e></m:rad>" + math_run("+") + "<m:sSub><m:e>" + math_run("a") + "</m:e><m:sub>" +
                      math_run("n+1") + "</m:sub></m:sSub>" + math_run("+") +
                      "<m:d><m:dPr><m:begChr m:val=\"[\"/>"
                      "<m:endChr m:val=\"]\"/></m:dPr><m:e>" +
                      math_run("p") + "</m:e><m:e>" + math_run("q") + "</m:e></m:d></m:oMath>"),
            "\u221a(x)+a_(n+1)+[p|q]"},
        StructureCase{"SumWithLimits",
                      paragraph("<m:oMath><m:nary><m:naryPr><m:chr m:val=\"\u2211\"/></m:naryPr><m:sub>" +
                                math_run("i=1") + "</m:sub><m:sup>" + math_run("n") + "</m:sup><m:e>" +
                                math_run("i") + "</m:e></m:nary></m:oMath>"),
                      "\u2211_(i=1)^n i"},
        StructureCase{"EntitiesInMathDecoded", paragraph("<m:oMath>" + math_run("a&lt;b &amp; c") + "</m:oMath>"),
                      "a<b & c"}),
    ardel::testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    RunContent, DocxStructureTest,
    ::testing::Values(
        StructureCase{"NonBreakingHyphens",
                      paragraph("<w:r><w:t>Read pages 10</w:t><w:noBreakHyphen/><w:t>12 of chapter 3</w:t>"
                                "<w:noBreakHyphen/><w:t>B</w:t></w:r>"),
                      "Read pages 10-12 of chapter 3-B"},
        StructureCase{"SoftHyphenStaysOut",
                      paragraph("<w:r><w:t>hyphen</w:t><w:softHyphen/><w:t>ation</w:t></w:r>"), "hyphenation"},
        StructureCase{"SymbolsByTheirUnicodeCharacter",
                      paragraph("<w:r><w:t>x</w:t><w:sym w:font=\"Symbol\" w:char=\"F0B3\"/><w:t>0, </w:t>"
                                "<w:sym w:font=\"Symbol\" w:char=\"F061\"/><w:sym w:font=\"Arial\" "
                                "w:char=\"2192\"/><w:sym w:font=\"Wingdings\" w:char=\"F0E0\"/></w:r>"),
                      "x\u22650, \u03b1\u2192"},
        StructureCase{"RubyReadingAfterItsBase",
                      paragraph(ruby("漢字", "かんじ") + run("を") + ruby("勉強", "べんきょう") + run("します")),
                      "漢字(かんじ)を勉強(べんきょう)"
                      "します"},
        StructureCase{"RubyWithoutAReadingIsItsBase", paragraph(ruby("漢字", " ") + run("です")), "漢字です"},
        StructureCase{"PositionalTab",
                      paragraph("<w:r><w:t>Name</w:t><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" "
                                "w:leader=\"none\"/><w:t>Date</w:t></w:r>"),
                      "Name\tDate"}),
    ardel::testing::CaseName());

// Tabs separate the outer cells and line breaks the outer rows, so the inner table may use
// neither: its four cells are joined by spaces into "A B C D", which stays one cell of the first
// row.
INSTANTIATE_TEST_SUITE_P(Tables, DocxStructureTest,
                         ::testing::Values(StructureCase{
                             "TableInACellKeepsOneLinePerOuterRow",
                             table(row(cell(paragraph(run("Outer"))) +
                                       cell(table(row(cell(paragraph(run("A"))) + cell(paragraph(run("B")))) +
                                                  row(cell(paragraph(run("C"))) + cell(paragraph(run("D"))))))) +
                                   row(cell(paragraph(run("X"))) + cell(paragraph(run("Y"))))),
                             "Outer\tA B C D\nX\tY"}),
                         ardel::testing::CaseName());

// Lists: a numbered list with three levels, a bullet list, one starting at 3 in capital
// roman numerals, one whose second level never restarts, and a second instance of the first
// list restarted by an override.
const std::string kNumbering = wordml_part(
    "numbering",
    "<w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"multilevel\"/>"
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.%2\"/>"
    "</w:lvl><w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerRoman\"/>"
    "<w:lvlText w:val=\"(%3)\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
    "<w:lvlText w:val=\"&#xF0B7;\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"3\"/>"
    "<w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"Step %1:\"/></w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1)\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperLetter\"/>"
    "<w:lvlRestart w:val=\"0\"/><w:lvlText w:val=\"%2.\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
    "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
    "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"2\"/></w:num>"
    "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"3\"/></w:num>"
    "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\">"
    "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"
    "<w:num w:numId=\"6\"><w:abstractNumId w:val=\"0\"/></w:num>"
    // Heading numbers, each level linked to its heading style.
    "<w:abstractNum w:abstractNumId=\"4\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:pStyle w:val=\"Heading1\"/>"
    "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/>"
    "<w:pStyle w:val=\"Heading2\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
    "w:val=\"%1.%2\"/></w:lvl></w:abstractNum>"
    "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"4\"/></w:num>");

// The named style ListParagraph is defined in none of the styles parts here, so the label comes
// from the paragraph's own w:numPr alone. Levels count from 0. The id need not exist: cases pass 0
// for no list and 99 for an unknown one.
std::string item(int num_id, int level, const std::string& text) {
  return "<w:p><w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"" + std::to_string(level) +
         "\"/><w:numId w:val=\"" + std::to_string(num_id) + "\"/></w:numPr></w:pPr>" + run(text) + "</w:p>";
}

// Adds the numbering part but no styles, so only a paragraph's own list properties can number it.
class DocxListTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(DocxListTest, NumbersTheParagraphs) {
  const DocumentText result =
      read_parts({{"word/document.xml", document(GetParam().body)}, {"word/numbering.xml", kNumbering}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, GetParam().text);
}

// In the first case the two Parts are a and b, Sub prints only its own level as "(i)", and Next
// raises level 0 to 2, which sets level 1 back to a, hence "2.a". Lists 1, 5 and 6 share one
// definition and so one count: list 6 goes on with 2 after list 1. List 5 has a start override,
// which acts on its first item only, so Again is 1 and More is 2. A list id of 0 or an unknown one
// costs the label, not the text.
INSTANTIATE_TEST_SUITE_P(
    Lists, DocxListTest,
    ::testing::Values(
        StructureCase{"LevelsAndTheirTexts",
                      item(1, 0, "Intro") + item(1, 1, "Part") + item(1, 1, "Part") + item(1, 2, "Sub") +
                          item(1, 0, "Next") + item(1, 1, "Part"),
                      "1. Intro\n1.a Part\n1.b Part\n(i) Sub\n2. Next\n2.a Part"},
        StructureCase{"Bullets", item(2, 0, "Milk") + item(2, 0, "Eggs"), "\u2022 Milk\n\u2022 Eggs"},
        StructureCase{"StartAndRomanNumerals", item(3, 0, "Plan") + item(3, 0, "Write"),
                      "Step III: Plan\nStep IV: Write"},
        StructureCase{"LevelThatNeverRestarts",
                      item(4, 0, "a") + item(4, 1, "b") + item(4, 0, "c") + item(4, 1, "d"),
                      "1) a\nA. b\n2) c\nB. d"},
        StructureCase{"StartOverrideRestarts",
                      item(1, 0, "One") + item(1, 0, "Two") + item(5, 0, "Again") + item(5, 0, "More"),
                      "1. One\n2. Two\n1. Again\n2. More"},
        StructureCase{"InstancesOfOneListContinue", item(1, 0, "One") + item(6, 0, "Two"), "1. One\n2. Two"},
        StructureCase{"ListInATextBox",
                      paragraph(run("Tasks") + text_box(item(1, 0, "Read") + item(1, 0, "Write"))),
                      "Tasks\n1. Read\n2. Write"},
        StructureCase{"TextAroundAList", paragraph(run("Questions")) + item(1, 0, "Why?") + paragraph(run("End")),
                      "Questions\n1. Why?\nEnd"},
        StructureCase{"NoListAndUnknownList",
                      item(0, 0, "Plain") + item(99, 0, "Unknown") +
                          "<w:p><w:pPr><w:pPrChange w:id=\"1\"><w:pPr><w:numPr><w:ilvl w:val=\"0\"/>"
                          "<w:numId w:val=\"1\"/></w:numPr></w:pPr></w:pPrChange></w:pPr>" +
                          run("Was numbered") + "</w:p>",
                      "Plain\nUnknown\nWas numbered"},
        StructureCase{"LettersPastZ",
                      [] {
                        // All the items are on level 1 with no level 0 item before them. The label
                        // still needs a value for %1 and takes the start of level 0, so the first
                        // one reads "1.a".
                        std::string body;
                        for (int i = 0; i < 28; ++i) body += item(1, 1, "x");
                        return body;
                      }(),
                      [] {
                        // Past z the letter is repeated, so item 27 is "aa" and item 28 is "bb",
                        // not "ab" as in spreadsheet columns. The loop writes the first 26 lines;
                        // the last two are added by hand, the final one without a line break.
                        std::string text;
                        for (char c = 'a'; c <= 'z'; ++c) text += std::string("1.") + c + " x\n";
                        return text + "1.aa x\n1.bb x";
                      }()}),
    ardel::testing::CaseName());

// Paragraph styles that number their paragraphs, as Word's "List Number" and numbered
// headings do, and styles based on them; Cycle1 and Cycle2 are based on each other.
std::string style(const std::string& id, const std::string& inside) {
  // Makes paragraph styles only. `inside` follows the name, and callers put the base style before
  // the properties, which is the order the schema asks for.
  return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + id + "\"/>" + inside +
         "</w:style>";
}
// A level of -1, the default, leaves w:ilvl out, which is different from writing level 0: the
// style then names a list and leaves the level open. Gives the whole w:pPr, ready for a style.
std::string numbered(int num_id, int level = -1) {
  const std::string ilvl = level < 0 ? "" : "<w:ilvl w:val=\"" + std::to_string(level) + "\"/>";
  return "<w:pPr><w:numPr>" + ilvl + "<w:numId w:val=\"" + std::to_string(num_id) + "\"/></w:numPr></w:pPr>";
}
// Nothing checks that the named style exists, so a style can name one that is written later, which
// the Cycle1 and Cycle2 pair needs.
std::string based_on(const std::string& id) { return "<w:basedOn w:val=\"" + id + "\"/>"; }

// Steps names no list and inherits list 1. Heading2 inherits list 7 from Heading1 without a level;
// its level comes from the w:pStyle link in the numbering part. Unlisted overrides the inherited
// list with id 0. The last style is a numbering style that shares the id Normal with a paragraph
// style and names list 3, so an unexpected "Step III:" label would show that the two were mixed
// up.
const std::string kStyles = wordml_part(
    "styles", style("Normal", "") + style("ListNumber", based_on("Normal") + numbered(1)) +
                  style("ListNumber2", based_on("ListNumber") + numbered(1, 1)) +
                  style("Steps", based_on("ListNumber")) + style("Heading1", based_on("Normal") + numbered(7)) +
                  style("Heading2", based_on("Heading1")) +
                  style("Unlisted", based_on("ListNumber") + numbered(0)) + style("Cycle1", based_on("Cycle2")) +
                  style("Cycle2", based_on("Cycle1")) + "<w:style w:type=\"numbering\" w:styleId=\"Normal\">" +
                  numbered(3) + "</w:style>");

// `numbering` has to be a bare w:numPr, since it is put inside the paragraph's w:pPr after the
// style. When it is empty, the style alone decides the number.
std::string styled(const std::string& style_id, const std::string& text, const std::string& numbering = "") {
  return "<w:p><w:pPr><w:pStyle w:val=\"" + style_id + "\"/>" + numbering + "</w:pPr>" + run(text) + "</w:p>";
}
// For places that already have a w:pPr around them, such as a styled paragraph or a former
// property.
std::string own_numbering(int num_id, int level = -1) {
  const std::string inner = numbered(num_id, level);
  // The second argument of substr is a length, not an end position, so both tags are subtracted:
  // the cut starts at 7, after the opening tag, and keeps the size less 15, which is 7 for that
  // tag and 8 for the closing one. This depends on numbered() putting exactly these tags at its
  // ends.
  return inner.substr(std::string("<w:pPr>").size(), inner.size() - std::string("<w:pPr></w:pPr>").size());
}

// Adds both the numbering and the styles part, so a label can come from the paragraph, its style
// or a style further up the chain.
class DocxStyleListTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(DocxStyleListTest, NumbersTheParagraphs) {
  const DocumentText result = read_parts({{"word/document.xml", document(GetParam().body)},
                                          {"word/numbering.xml", kNumbering},
                                          {"word/styles.xml", kStyles}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, GetParam().text);
}

// A paragraph's own properties and its style's are merged piece by piece: with only w:ilvl 1 of
// its own, B keeps the style's list and becomes "1.a". An own list replaces the style's, and an
// own id of 0 removes the number without using one up, so the next item is 2. Lists 1 and 6 count
// together however a paragraph reached them, giving 1 to 4 across two styles and two direct items.
// The cycle case has to end and give plain text.
INSTANTIATE_TEST_SUITE_P(
    Styles, DocxStyleListTest,
    ::testing::Values(
        StructureCase{"StyleGivesTheList", styled("ListNumber", "Read") + styled("ListNumber", "Write"),
                      "1. Read\n2. Write"},
        StructureCase{"BasedOnStyleInherits", styled("Steps", "Read") + styled("Steps", "Write"),
                      "1. Read\n2. Write"},
        StructureCase{"OneListCountsOnAcrossStylesAndOwnNumbers",
                      styled("ListNumber", "A") + item(1, 0, "B") + styled("Steps", "C") + item(6, 0, "D"),
                      "1. A\n2. B\n3. C\n4. D"},
        StructureCase{"LevelFromTheStyleChain", styled("ListNumber", "A") + styled("ListNumber2", "B"),
                      "1. A\n1.a B"},
        StructureCase{
            "OwnLevelWithTheStylesList",
            styled("ListNumber", "A") + styled("ListNumber", "B", "<w:numPr><w:ilvl w:val=\"1\"/></w:numPr>"),
            "1. A\n1.a B"},
        StructureCase{"OwnListOverTheStyles", styled("ListNumber", "A", own_numbering(3)), "Step III: A"},
        StructureCase{"OwnNumIdZeroRemovesTheNumber",
                      styled("ListNumber", "A") + styled("ListNumber", "Plain", own_numbering(0)) +
                          styled("ListNumber", "B"),
                      "1. A\nPlain\n2. B"},
        StructureCase{"StyleWithNumIdZeroIsUnnumbered", styled("Unlisted", "Plain"), "Plain"},
        StructureCase{"HeadingLevelsLinkedToTheirStyles",
                      styled("Heading1", "Intro") + styled("Heading2", "Scope") + styled("Heading2", "Terms") +
                          styled("Heading1", "Method"),
                      "1 Intro\n1.1 Scope\n1.2 Terms\n2 Method"},
        StructureCase{"BasedOnCycleEnds", styled("Cycle1", "Round") + styled("Cycle2", "About"), "Round\nAbout"},
        StructureCase{"UnknownStyleIsUnnumbered", styled("Nowhere", "Plain") + paragraph(run("Bare")),
                      "Plain\nBare"}),
    ardel::testing::CaseName());

// Milk has no properties at all and still gets a bullet, because the default style applies to it.
// Eggs names a style that is not based on the default one, so it gets nothing from it.
TEST(DocxLists, TheDefaultParagraphStyleNumbersParagraphsWithoutProperties) {
  // The first style is written out because style() has no way to set w:default.
  const std::string styles =
      wordml_part("styles", "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Plain\">" + numbered(2) +
                                "</w:style>" + style("Other", ""));
  const DocumentText result =
      read_parts({{"word/document.xml", document(paragraph(run("Milk")) + styled("Other", "Eggs"))},
                  {"word/numbering.xml", kNumbering},
                  {"word/styles.xml", styles}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, "\u2022 Milk\nEggs");
}

// A crafted numbering part: starts far past any real list's, whose letters would take
// gigabytes and whose counting on would overflow.
TEST(DocxLists, HugeStartsGiveShortLabels) {
  // The huge number comes in by both routes, as w:start of a level and as w:startOverride of an
  // instance; the second, 2147483647, is the largest 32-bit signed integer, so one more step would
  // not fit.
  const std::string numbering =
      wordml_part("numbering",
                  "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"2000000000\"/>"
                  "<w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                  "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                  "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1)\"/></w:lvl></w:abstractNum>"
                  "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                  "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
                  "<w:startOverride w:val=\"2147483647\"/></w:lvlOverride></w:num>");
  const DocumentText result = read_parts(
      {{"word/document.xml", document(item(1, 0, "a") + item(1, 0, "b") + item(2, 0, "c") + item(2, 0, "d"))},
       {"word/numbering.xml", numbering}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  // Both starts are brought down to 1000000 and the second item of each list still counts on to
  // 1000001. List 1 asks for letters, but at this size its label is written in digits, which keeps
  // it short.
  EXPECT_EQ(result.text, "1000000. a\n1000001. b\n1000000) c\n1000001) d");
}

// Lists numbered through a list style, as Word writes them: the style's own list (w:num 20)
// defines the levels (w:styleLink), and the lists that use the style name it
// (w:numStyleLink) and define nothing. Links that lead to no list: to a style that is not
// there, round Loop1 and Loop2, which name each other, and to a style whose list is only a
// former one.
const std::string kLinkedNumbering = wordml_part(
    "numbering",
    "<w:abstractNum w:abstractNumId=\"10\"><w:styleLink w:val=\"Outline\"/>"
    "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
    "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.%2.\"/></w:lvl>"
    "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.%2.%3.\"/>"
    "</w:lvl></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"11\"><w:numStyleLink w:val=\"Outline\"/></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"12\"><w:numStyleLink w:val=\"Nowhere\"/></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"13\"><w:numStyleLink w:val=\"Loop1\"/></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"14\"><w:numStyleLink w:val=\"Loop2\"/></w:abstractNum>"
    "<w:abstractNum w:abstractNumId=\"15\"><w:numStyleLink w:val=\"Changed\"/></w:abstractNum>"
    "<w:num w:numId=\"20\"><w:abstractNumId w:val=\"10\"/></w:num>"
    "<w:num w:numId=\"21\"><w:abstractNumId w:val=\"11\"/></w:num>"
    "<w:num w:numId=\"22\"><w:abstractNumId w:val=\"11\"/><w:lvlOverride w:ilvl=\"0\">"
    "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"
    "<w:num w:numId=\"23\"><w:abstractNumId w:val=\"12\"/></w:num>"
    "<w:num w:numId=\"24\"><w:abstractNumId w:val=\"13\"/></w:num>"
    "<w:num w:numId=\"25\"><w:abstractNumId w:val=\"14\"/></w:num>"
    "<w:num w:numId=\"26\"><w:abstractNumId w:val=\"15\"/></w:num>");
// Differs from style() in its type, numbering, which is what a w:numStyleLink refers to. It names
// a list without a level.
std::string list_style(const std::string& id, int num_id) {
  return "<w:style w:type=\"numbering\" w:styleId=\"" + id + "\">" + numbered(num_id) + "</w:style>";
}
// Following Loop1 leads to list 25, whose definition links to Loop2, then to list 24, whose
// definition links back to Loop1, so a reader has to notice the circle to stop. OutlinePara is a
// paragraph style on list 21, which reaches its levels only through the Outline link. Changed is
// written by hand because its list stands inside w:pPrChange.
const std::string kListStyles = wordml_part(
    "styles", list_style("Outline", 20) + list_style("Loop1", 25) + list_style("Loop2", 24) +
                  style("OutlinePara", numbered(21)) +
                  // A former list of the list style, in a tracked change of its formatting.
                  "<w:style w:type=\"numbering\" w:styleId=\"Changed\"><w:pPr><w:pPrChange w:id=\"1\"><w:pPr>" +
                  own_numbering(20) + "</w:pPr></w:pPrChange></w:pPr></w:style>");

// Uses the linked numbering and list styles, so the ids here are 20 to 26 and have nothing to do
// with lists 1 to 7 of the other fixtures.
class DocxListStyleTest : public ::testing::TestWithParam<StructureCase> {};

TEST_P(DocxListStyleTest, NumbersTheParagraphs) {
  const DocumentText result = read_parts({{"word/document.xml", document(GetParam().body)},
                                          {"word/numbering.xml", kLinkedNumbering},
                                          {"word/styles.xml", kListStyles}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, GetParam().text);
}

// List 21 has no levels of its own: its definition links to Outline, that style names list 20, and
// the definition of list 20 holds the levels, so C reads "1.1.1.". Lists 20 and 21 end at the same
// definition and share its count, 1, 2 and 3, even through a paragraph style. List 22 gets there
// as well, but its start override sets the count back to 1. Where the links lead to no list, the
// paragraphs keep their text without a label.
INSTANTIATE_TEST_SUITE_P(
    ListStyles, DocxListStyleTest,
    ::testing::Values(
        StructureCase{"LevelsOfTheListStyle",
                      item(21, 0, "A") + item(21, 1, "B") + item(21, 2, "C") + item(21, 1, "D") + item(21, 0, "E"),
                      "1. A\n1.1. B\n1.1.1. C\n1.2. D\n2. E"},
        StructureCase{"ListsOfOneListStyleCountOn",
                      item(20, 0, "A") + item(21, 0, "B") + styled("OutlinePara", "C"), "1. A\n2. B\n3. C"},
        StructureCase{"AStartOverrideRestartsAListOfTheStyle",
                      item(21, 0, "A") + item(21, 0, "B") + item(22, 0, "C"), "1. A\n2. B\n1. C"},
        StructureCase{"ALinkToNoListNumbersNothing",
                      item(23, 0, "A") + item(24, 0, "B") + item(25, 0, "C") + item(26, 0, "D"), "A\nB\nC\nD"}),
    ardel::testing::CaseName());

// An on/off value reads the same in the styles and the list definitions: "0", "false" and
// "off" are off, any other value is on; when it is missing, a property element (w:isLgl)
// is on and an optional attribute (w:default) is off.
TEST(DocxOnOff, ValuesReadTheSameInStylesAndLists) {
  // `on` is what the value means when it is given; what a missing value means is worked out
  // further down, since it differs between the element and the attribute.
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{"on", true}, Case{"0", false},
                        Case{"false", false}, Case{"off", false}}) {
    // Dereferences the optional, so each case in the list has to hold a value. The trace names
    // that value when a comparison fails.
    SCOPED_TRACE(*c.value);
    // The second pass leaves the attribute out of both parts, so its result is the same for each
    // value in the outer loop.
    for (const bool missing : {false, true}) {
      const std::string value = missing ? "" : " w:val=\"" + *c.value + "\"";
      // Level 0 counts in capital roman numerals, and level 1 prints both numbers. With w:isLgl
      // on, the inherited number turns into digits, "1.1"; with it off it stays "I.1". List 2 is a
      // bullet without a level text, used by the default style below.
      const std::string numbering = wordml_part(
          "numbering",
          "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
          "<w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1.\"/></w:lvl><w:lvl w:ilvl=\"1\"><w:start "
          "w:val=\"1\"/><w:isLgl" +
              value +
              "/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.%2\"/></w:lvl></w:abstractNum>"
              "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
              "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
              "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>");
      // The same value decides whether the bulleted style is the default one. Milk has no
      // properties, so it shows a bullet only if it is.
      const std::string is_default = missing ? "" : " w:default=\"" + *c.value + "\"";
      const std::string styles = wordml_part("styles", "<w:style w:type=\"paragraph\"" + is_default +
                                                           " w:styleId=\"Plain\">" + numbered(2) + "</w:style>");
      const DocumentText result =
          read_parts({{"word/document.xml", document(item(1, 0, "x") + item(1, 1, "y") + paragraph(run("Milk")))},
                      {"word/numbering.xml", numbering},
                      {"word/styles.xml", styles}});
      // The two differ only when the value is missing. With "1" the labels are "1.1" and a bullet,
      // with "0" they are "I.1" and none, and with no value "1.1" and none.
      const bool legal = missing || c.on;
      const bool by_default = !missing && c.on;
      EXPECT_EQ(result.text,
                std::string("I. x\n") + (legal ? "1.1" : "I.1") + " y\n" + (by_default ? "\u2022 " : "") + "Milk")
          << (missing ? "missing" : "given");
    }
  }
}

// The item still names list 1, which nothing defines here, so it is read as plain text.
TEST(DocxLists, WithoutANumberingPartParagraphsAreUnnumbered) {
  const DocumentText result = read_parts({{"word/document.xml", document(item(1, 0, "Alone"))}});
  EXPECT_EQ(result.text, "Alone");
}

TEST(DocxLists, ADamagedNumberingPartLosesNoText) {
  // Cutting the string in half leaves the XML with unclosed elements. The read must still succeed
  // and keep both paragraphs; only their labels are lost.
  const DocumentText result = read_parts({{"word/document.xml", document(item(1, 0, "Kept") + item(1, 0, "Too"))},
                                          {"word/numbering.xml", kNumbering.substr(0, kNumbering.size() / 2)}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, "Kept\nToo");
}

// The first literal is made a std::string because two C strings cannot be joined with +. Separator
// notes are written out by hand in the test, as they need a w:type that this does not set.
std::string note(const char* kind, int id, const std::string& paragraphs) {
  return std::string("<w:") + kind + " w:id=\"" + std::to_string(id) + "\">" + paragraphs + "</w:" + kind + ">";
}
// `ref` names the element for the note's own mark, which stands in front of the text. The text
// gets a leading space, as after a real mark, yet the expected line has one space after its label,
// so the mark and this space must not add a second.
std::string note_paragraph(const char* ref, const std::string& text) {
  return std::string("<w:p><w:r><w:") + ref + "/></w:r>" + run(" " + text) + "</w:p>";
}
// The mark in the body that points to a note by its id; the kind has to match the notes part,
// footnoteReference or endnoteReference.
std::string reference(const char* kind, int id) {
  return std::string("<w:r><w:") + kind + " w:id=\"" + std::to_string(id) + "\"/></w:r>";
}

TEST(DocxNotes, FootnotesAndEndnotesFollowTheBodyEachOnItsLine) {
  // The notes with ids -1 and 0 only hold the separator lines and are marked by their w:type; they
  // must give neither a line nor a number. Note 2 has two paragraphs, which have to end up on one
  // line.
  const std::string footnotes = wordml_part(
      "footnotes",
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r>"
      "</w:p></w:footnote>" +
          note("footnote", 1, note_paragraph("footnoteRef", "Smith, 2020.")) +
          note("footnote", 2, note_paragraph("footnoteRef", "First part.") + paragraph(run("Second part."))));
  const std::string endnotes = wordml_part(
      "endnotes", "<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>" +
                      note("endnote", 1, note_paragraph("endnoteRef", "See the appendix.")));
  // Footnote 2 is referred to before footnote 1, so that numbering by id and numbering by order of
  // reference give different results.
  const std::string body =
      paragraph(run("A claim") + reference("footnoteReference", 2) + run(" and another") +
                reference("footnoteReference", 1) + run(".") + reference("endnoteReference", 1)) +
      paragraph(run("Last paragraph."));
  const DocumentText result = read_parts(
      {{"word/document.xml", document(body)}, {"word/footnotes.xml", footnotes}, {"word/endnotes.xml", endnotes}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  // Labels follow the order of reference: the note with id 2 is [1] and comes first, the one with
  // id 1 is [2]. Endnotes count separately in small roman numerals, and an empty line sets off
  // each block of notes.
  EXPECT_EQ(result.text,
            "A claim[1] and another[2].[i]\nLast paragraph.\n\n"
            "[1] First part. Second part.\n[2] Smith, 2020.\n\n[i] See the appendix.");
}

TEST(DocxNotes, ANoteWithoutAReferenceIsStillRead) {
  // The body holds no reference to this note, so no position in the text can give it a number; it
  // is still expected at the end, as [1].
  const std::string footnotes =
      wordml_part("footnotes", note("footnote", 1, note_paragraph("footnoteRef", "Orphan aside.")));
  const DocumentText result =
      read_parts({{"word/document.xml", document(paragraph(run("Body")))}, {"word/footnotes.xml", footnotes}});
  EXPECT_EQ(result.text, "Body\n\n[1] Orphan aside.");
}

TEST(DocxNotes, DocumentTypeInANotesPartIsNotFollowed) {
  // The note's only text is an entity that the document type defines as an external file. Written
  // out as a whole part because it needs the declaration before the root element.
  const std::string footnotes =
      "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
      "<w:footnotes xmlns:w=\"x\"><w:footnote w:id=\"1\"><w:p><w:r><w:t>&e;</w:t></w:r></w:p></w:footnote>"
      "</w:footnotes>";
  const DocumentText result =
      read_parts({{"word/document.xml", document(paragraph(run("Body")))}, {"word/footnotes.xml", footnotes}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  // The body is read as usual and the status stays ok, while the notes part adds nothing, not even
  // a label.
  EXPECT_EQ(result.text, "Body");
}

// A ruby's reading is put after its base once, and counts once towards the characters a
// text keeps: a text within them is read whole.
TEST(DocxRuby, AReadingCountsOnceTowardsTheText) {
  // Base and reading come to about 110,000 characters, or 150,000 if the reading were counted
  // twice. The sizes tell the two apart only while the limit on a text lies between these figures,
  // so they have to change along with it.
  const std::string base(70'000, 'b');
  const std::string reading(40'000, 'y');
  const DocumentText result = read_parts(
      {{"word/document.xml", document(paragraph(run(base) + ruby("z", reading)) + paragraph(run("end")))}});
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  // Checked apart from the text, so that a reading counted twice shows up as truncation and not
  // only as a difference between two very long strings.
  EXPECT_FALSE(result.truncated);
  EXPECT_EQ(result.text, base + "z(" + reading + ")\nend");
}

}  // namespace
}  // namespace ardel
