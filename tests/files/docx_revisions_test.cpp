// DOCX text with tracked changes, read as the document is once they are accepted: what a
// change took out (deleted or moved away) is gone, what it put in (inserted or moved
// there) stays, and formatting as it was before a change has no effect.

#include <gtest/gtest.h>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::wordml_part;
using ardel::testing::ZipEntries;

// Checks the text read from small WordprocessingML bodies that hold tracked changes. The builders
// nest: a run holds text, a change element wraps runs, move range markers go around that, and a
// paragraph closes it, with or without a change on its own mark. One parameterized test body puts
// each result into a docx beside a fixed numbering and styles part, reads it back and compares the
// whole text. A case is therefore only data, and its labels depend on the list and styles defined
// here. Text goes into the XML unescaped, so a case has to write markup characters as entities.
std::string run(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
std::string paragraph(const std::string& inner) { return "<w:p>" + inner + "</w:p>"; }
// The kind is used for both the opening and the closing tag, so one helper serves ins, del,
// moveFrom and moveTo, around text runs and equation runs alike. Author and date are fixed because
// no expected text depends on them.
std::string change(const std::string& kind, int id, const std::string& inner) {
  return "<w:" + kind + " w:id=\"" + std::to_string(id) + "\" w:author=\"Ann\" w:date=\"2024-05-01T10:00:00Z\">" +
         inner + "</w:" + kind + ">";
}
// WordprocessingML keeps deleted text in w:delText instead of w:t. The moved and equation cases
// keep plain text elements inside the change, so there only the wrapper tells the reader that the
// text is gone.
std::string deleted(const std::string& text) {
  return change("del", 1, "<w:r><w:delText xml:space=\"preserve\">" + text + "</w:delText></w:r>");
}
// The markers are empty siblings paired by w:id, not a container, and they take out nothing by
// themselves: text leaves only through a change element inside. The id also makes the name, so
// ranges with id 1 are both called "move1", which ties the two halves of a move together.
std::string range(const std::string& kind, int id, const std::string& inner) {
  return "<w:" + kind + "RangeStart w:id=\"" + std::to_string(id) + "\" w:name=\"move" + std::to_string(id) +
         "\"/>" + inner + "<w:" + kind + "RangeEnd w:id=\"" + std::to_string(id) + "\"/>";
}
// A paragraph whose mark itself was changed ("del", "ins", "moveFrom", "moveTo"), with
// `properties` before the mark's run properties.
std::string marked(const std::string& kind, const std::string& inner, const std::string& properties = "") {
  // The change stands in the run properties of the paragraph mark, so it concerns the end of the
  // paragraph and not its content. marked("del", run("Half ")) keeps its words and loses only the
  // line break; to remove the words too, `inner` needs a change of its own.
  return "<w:p><w:pPr>" + properties + "<w:rPr><w:" + kind + " w:id=\"9\" w:author=\"Ann\"/></w:rPr></w:pPr>" +
         inner + "</w:p>";
}
// A paragraph moved away, and the same paragraph where it went, as Word writes them.
std::string moved_from(const std::string& text, const std::string& properties = "") {
  // Both the mark and the run are moved away, so neither the text nor an empty line stays behind.
  return marked("moveFrom", range("moveFrom", 1, change("moveFrom", 2, run(text))), properties);
}
std::string moved_to(const std::string& text, const std::string& properties = "") {
  // Range id 1 is the same as in moved_from, which gives both ends the name "move1"; the change
  // inside has an id of its own, 3 instead of 2.
  return marked("moveTo", range("moveTo", 1, change("moveTo", 3, run(text))), properties);
}
// Gives a bare w:numPr without a w:pPr around it, so that it fits into a paragraph, a style or the
// former properties inside w:pPrChange.
std::string numbered(int num_id) {
  return "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(num_id) + "\"/></w:numPr>";
}

// List 1 has a single decimal level. It is in the package for every case, so an expected text
// without a number shows that the list was not applied, not that it was missing.
const std::string kNumbering = wordml_part(
    "numbering",
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
    "w:val=\"0\"/></w:num>");
// The two styles name the same list, Listed in effect and WasListed only as a former property.
// Listed gives "1. Step" and WasListed gives "Plain", so the plain result cannot come from style
// lists being ignored altogether.
const std::string kStyles = wordml_part(
    "styles",
    "<w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:pPr>" + numbered(1) +
        "</w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"WasListed\"><w:pPr><w:pPrChange w:id=\"5\" w:author=\"Ann\">"
        "<w:pPr>" +
        numbered(1) + "</w:pPr></w:pPrChange></w:pPr></w:style>");

// `body` is the inside of w:body, not a whole part. `text` is the complete expected text, with a
// line break between lines and none at the end.
struct RevisionCase {
  const char* name;
  std::string body;
  std::string text;
};

class DocxRevisionTest : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(DocxRevisionTest, ReadsTheChangesAccepted) {
  // The path comes from this home, so it has to stay in scope until the read is over.
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  ardel::testing::write_docx_parts(
      path, {{"word/document.xml", wordml_part("document", "<w:body>" + GetParam().body + "</w:body>")},
             {"word/numbering.xml", kNumbering},
             {"word/styles.xml", kStyles}});
  const DocumentText result = read_document_text(path, "docx");
  // Stops the case when reading failed, before a text difference could hide the reason given in
  // the note.
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  EXPECT_EQ(result.text, GetParam().text);
}

// The list case shows that a moved-away item must not count: One is 1, the item that left takes no
// number, Two is 2 and the item at its new place is 3. Were it counted, Two would be 3. In the
// table case the row marked as deleted leaves no empty line, while the inserted row stays.
INSTANTIATE_TEST_SUITE_P(
    TakenOut, DocxRevisionTest,
    ::testing::Values(
        RevisionCase{"AMovedParagraphIsReadOnceWhereItWent",
                     paragraph(run("Intro")) + moved_from("Moved sentence.") + paragraph(run("Middle")) +
                         moved_to("Moved sentence."),
                     "Intro\nMiddle\nMoved sentence."},
        RevisionCase{"AMovedWordInsideAParagraph",
                     paragraph(run("Read ") + range("moveFrom", 1, change("moveFrom", 2, run("twice "))) +
                               run("the text ") + range("moveTo", 1, change("moveTo", 3, run("twice")))),
                     "Read the text twice"},
        RevisionCase{"DeletedAndInsertedRuns",
                     paragraph(run("The ") + deleted("old") + change("ins", 2, run("new")) + run(" plan")),
                     "The new plan"},
        RevisionCase{"DeletedTabsBreaksSymbolsAndHyphens",
                     paragraph(run("a") +
                               change("del", 1,
                                      "<w:r><w:tab/><w:br/><w:noBreakHyphen/><w:sym w:font=\"Symbol\" "
                                      "w:char=\"F061\"/><w:delText>x</w:delText></w:r>") +
                               run("b")),
                     "ab"},
        RevisionCase{
            "AMovedAwayRuby",
            paragraph(run("Kept") + change("moveFrom", 2,
                                           "<w:r><w:ruby><w:rt><w:r><w:t>yomi</w:t></w:r></w:rt><w:rubyBase>"
                                           "<w:r><w:t>Base</w:t></w:r></w:rubyBase></w:ruby></w:r>")),
            "Kept"},
        RevisionCase{"ChangesInsideAnEquation",
                     paragraph("<m:oMath><m:r><m:t>x</m:t></m:r>" + change("del", 1, "<m:r><m:t>+1</m:t></m:r>") +
                               change("moveFrom", 2, "<m:r><m:t>-y</m:t></m:r>") +
                               change("ins", 3, "<m:r><m:t>+2</m:t></m:r>") + "</m:oMath>"),
                     "x+2"},
        RevisionCase{"ADeletedParagraphLeavesNoLine",
                     paragraph(run("A")) + marked("del", deleted("Gone entirely.")) + paragraph(run("B")), "A\nB"},
        RevisionCase{"ADeletedMarkJoinsTheParagraphToTheNext",
                     marked("del", run("Half ")) + paragraph(run("and half.")), "Half and half."},
        RevisionCase{"AnInsertedMarkStays", marked("ins", run("One")) + paragraph(run("Two")), "One\nTwo"},
        RevisionCase{"AMovedListItemKeepsNoNumberBehind",
                     "<w:p><w:pPr>" + numbered(1) + "</w:pPr>" + run("One") + "</w:p>" +
                         moved_from("Moved", numbered(1)) + "<w:p><w:pPr>" + numbered(1) + "</w:pPr>" +
                         run("Two") + "</w:p>" + moved_to("Moved", numbered(1)),
                     "1. One\n2. Two\n3. Moved"},
        RevisionCase{"ADeletedTableRowIsGone",
                     "<w:tbl><w:tr><w:tc>" + paragraph(run("A")) + "</w:tc><w:tc>" + paragraph(run("B")) +
                         "</w:tc></w:tr><w:tr><w:trPr><w:del w:id=\"4\" w:author=\"Ann\"/></w:trPr><w:tc>" +
                         paragraph(deleted("C")) + "</w:tc><w:tc>" + paragraph(deleted("D")) +
                         "</w:tc></w:tr><w:tr><w:trPr><w:ins w:id=\"5\" w:author=\"Ann\"/></w:trPr><w:tc>" +
                         paragraph(run("E")) + "</w:tc><w:tc>" + paragraph(run("F")) + "</w:tc></w:tr></w:tbl>",
                     "A\tB\nE\tF"},
        RevisionCase{
            "RangeMarkersWriteNothing",
            paragraph(range("moveFrom", 4, "") + range("moveTo", 5, run("kept")) +
                      "<w:customXmlMoveFromRangeStart w:id=\"6\"/><w:customXmlMoveFromRangeEnd w:id=\"6\"/>"),
            "kept"}),
    ardel::testing::CaseName());

// Formatting as it was before a tracked change (w:pPrChange, w:rPrChange, ...) is not in
// effect, wherever it stands.
INSTANTIATE_TEST_SUITE_P(
    FormerProperties, DocxRevisionTest,
    ::testing::Values(
        RevisionCase{"AParagraphsFormerList",
                     "<w:p><w:pPr><w:pPrChange w:id=\"1\"><w:pPr>" + numbered(1) +
                         "</w:pPr></w:pPrChange></w:pPr>" + run("Plain") + "</w:p>",
                     "Plain"},
        RevisionCase{
            "AParagraphsFormerStyle",
            "<w:p><w:pPr><w:pPrChange w:id=\"1\"><w:pPr><w:pStyle w:val=\"Listed\"/></w:pPr></w:pPrChange>"
            "</w:pPr>" +
                run("Plain") + "</w:p>",
            "Plain"},
        RevisionCase{"AStylesFormerList",
                     "<w:p><w:pPr><w:pStyle w:val=\"WasListed\"/></w:pPr>" + run("Plain") + "</w:p>", "Plain"},
        RevisionCase{"TheStyleInEffectStillNumbers",
                     "<w:p><w:pPr><w:pStyle w:val=\"Listed\"/></w:pPr>" + run("Step") + "</w:p>", "1. Step"},
        RevisionCase{"AMarksFormerDeletion",
                     "<w:p><w:pPr><w:rPr><w:rPrChange w:id=\"1\"><w:rPr><w:del w:id=\"2\"/></w:rPr></w:rPrChange>"
                     "</w:rPr></w:pPr>" +
                         run("One") + "</w:p>" + paragraph(run("Two")),
                     "One\nTwo"},
        RevisionCase{"ARunsFormerPropertiesHoldNoText",
                     paragraph("<w:r><w:rPr><w:rPrChange w:id=\"1\"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr>"
                               "<w:t>bold</w:t></w:r>"),
                     "bold"}),
    ardel::testing::CaseName());

}  // namespace
}  // namespace ardel
