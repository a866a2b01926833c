// DOCX packages: the parts are found by following the package's relationships, wherever
// and under whatever names the producer put them.

#include <gtest/gtest.h>

#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

using ardel::testing::relationships_part;
using ardel::testing::wordml_part;
using ardel::testing::ZipEntries;

// Builds DOCX packages from XML strings and checks which of their parts the reader reaches. The
// table's rows share one body, one list definition and one set of footnotes, and vary the names,
// places and relationships of these parts. The text alone then shows what was found: the list
// number appears only with the numbering part, the note's words only with the footnotes part. A
// last test does the same for a styles part, with a body of its own.
std::string run(const std::string& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }
// Like run and paragraph, it pastes its argument into the XML unescaped, so text with & or < would
// have to be escaped by the caller.
std::string document(const std::string& body) { return wordml_part("document", "<w:body>" + body + "</w:body>"); }
std::string paragraph(const std::string& inner) { return "<w:p>" + inner + "</w:p>"; }

// A body with a numbered paragraph and a footnote: its text shows whether the list
// definitions and the footnotes were found.
const std::string kBody =
    document("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>" + run("Read") +
             "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>");
// The number is reached in steps: the body's numId 1 names the w:num, that names abstractNum 0,
// and its level 0 starts at 1 with the pattern "%1.", which gives "1.". The ids here and in kBody
// have to stay in step.
const std::string kNumbering = wordml_part(
    "numbering",
    "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
    "<w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
    "w:val=\"0\"/></w:num>");
// The id must equal the one in kBody's footnoteReference, or the note would not belong to the
// reference.
const std::string kFootnotes =
    wordml_part("footnotes", "<w:footnote w:id=\"1\"><w:p>" + run("A note.") + "</w:p></w:footnote>");
// What kBody reads as when both side parts are found: "1. " from the numbering, "Read" from the
// run, "[1]" for the reference, then a blank line and the note.
const std::string kWhole = "1. Read[1]\n\n[1] A note.";
// The same body with neither side part: the list number and the note's words are gone, but the
// reference still leaves its "[1]".
const std::string kBare = "Read[1]";
// One note serves every way of failing to reach the main part, whether its relationship is absent,
// is unreadable, or leads nowhere.
constexpr std::string_view kNoBody = "Not a valid .docx file (no document body).";

// The content for _rels/.rels. Its source is the package itself, so a relative target starts from
// the package's root.
std::string package_relationships(const std::string& target) {
  return relationships_part({{"officeDocument", target}});
}
// The content for the relationships part of the main document. Relative targets start from the
// main part's folder: "numbering.xml" beside word/document.xml means word/numbering.xml.
std::string side_relationships(const std::string& numbering, const std::string& footnotes) {
  return relationships_part({{"numbering", numbering}, {"footnotes", footnotes}});
}

struct PackageCase {
  const char* name;
  // Everything in the archive except the content types, which the test adds.
  ZipEntries entries;
  std::string text;  // or the note when the file is not read
  // Decides what text is compared with: the document's text when true, the note when false.
  bool read = true;
};

class DocxPackageTest : public ::testing::TestWithParam<PackageCase> {};

TEST_P(DocxPackageTest, FollowsTheRelationships) {
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  // The same empty content types part for every row, so nothing but the relationships can tell the
  // reader what a part is.
  ZipEntries entries{{"[Content_Types].xml", "<Types/>"}};
  entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
  // The plain ZIP writer, because write_docx_parts adds Word's usual relationships when none are
  // given, and the row without package relationships would then be readable.
  ardel::testing::write_zip(path, entries);
  const DocumentText result = read_document_text(path, "docx");
  if (GetParam().read) {
    // Stops here on a failed read and prints the reader's note, which says more than a mismatch of
    // texts would.
    ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
    EXPECT_EQ(result.text, GetParam().text);
  } else {
    EXPECT_EQ(result.status, TextStatus::error);
    EXPECT_EQ(result.note, GetParam().text);
  }
}

// In the row with other folders, "../shared/lists.xml" from text/main.xml leads to
// shared/lists.xml and "notes/foot.xml" to text/notes/foot.xml. In the row of escaping side parts,
// the archive does hold numbering.xml and host/f.xml: a reader that stopped "../../" at the root,
// or took "//host/f.xml" for a path in the package, would find them and give more than kBare. The
// row with a missing side part shows that each is looked up by itself, since the footnotes are
// still read when the numbering isn't there.
INSTANTIATE_TEST_SUITE_P(
    Packages, DocxPackageTest,
    ::testing::Values(
        PackageCase{"AsWordWritesIt",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"word/_rels/document.xml.rels", side_relationships("numbering.xml", "footnotes.xml")},
                     {"word/document.xml", kBody},
                     {"word/numbering.xml", kNumbering},
                     {"word/footnotes.xml", kFootnotes}},
                    kWhole},
        // Word for the web names its main part document2.xml, with an absolute target.
        PackageCase{"WordForTheWeb",
                    {{"_rels/.rels", package_relationships("/word/document2.xml")},
                     {"word/_rels/document2.xml.rels", side_relationships("numbering.xml", "footnotes.xml")},
                     {"word/document2.xml", kBody},
                     {"word/numbering.xml", kNumbering},
                     {"word/footnotes.xml", kFootnotes}},
                    kWhole},
        PackageCase{"PartsInOtherFoldersRelativeToTheirSource",
                    {{"_rels/.rels", package_relationships("./text/main.xml")},
                     {"text/_rels/main.xml.rels", side_relationships("../shared/lists.xml", "notes/foot.xml")},
                     {"text/main.xml", kBody},
                     {"shared/lists.xml", kNumbering},
                     {"text/notes/foot.xml", kFootnotes}},
                    kWhole},
        PackageCase{
            "StrictRelationshipTypes",
            {{"_rels/.rels",
              relationships_part({{"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
                                   "word/d.xml"}})},
             {"word/_rels/d.xml.rels",
              relationships_part(
                  {{"http://purl.oclc.org/ooxml/officeDocument/relationships/numbering", "numbering.xml"},
                   {"http://purl.oclc.org/ooxml/officeDocument/relationships/footnotes", "footnotes.xml"}})},
             {"word/d.xml", kBody},
             {"word/numbering.xml", kNumbering},
             {"word/footnotes.xml", kFootnotes}},
            kWhole},
        PackageCase{"PartNamesDifferingInCaseAreOnePart",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"Word/_rels/Document.xml.rels", side_relationships("NUMBERING.xml", "footnotes.xml")},
                     {"Word/Document.xml", kBody},
                     {"word/numbering.xml", kNumbering},
                     {"word/Footnotes.XML", kFootnotes}},
                    kWhole},
        PackageCase{"PartsAtWordsNamesButNotRelatedAreNotRead",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"word/document.xml", kBody},
                     {"word/numbering.xml", kNumbering},
                     {"word/footnotes.xml", kFootnotes}},
                    kBare},
        PackageCase{"OtherRelationshipTypesAndExternalTargetsAreNotFollowed",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"word/_rels/document.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/numbering\" Target=\"numbering.xml\" TargetMode=\"External\"/>"
                      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships/footnotesExtra\" Target=\"footnotes.xml\"/></Relationships>"},
                     {"word/document.xml", kBody},
                     {"word/numbering.xml", kNumbering},
                     {"word/footnotes.xml", kFootnotes}},
                    kBare},
        PackageCase{"SidePartsEscapingThePackageAreNotRead",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"word/_rels/document.xml.rels", side_relationships("../../numbering.xml", "//host/f.xml")},
                     {"word/document.xml", kBody},
                     {"numbering.xml", kNumbering},
                     {"host/f.xml", kFootnotes}},
                    kBare},
        PackageCase{"SidePartTargetsThatAreNoPartNames",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"word/_rels/document.xml.rels", side_relationships("file:numbering.xml", "footnotes.xml#x")},
                     {"word/document.xml", kBody},
                     {"word/numbering.xml", kNumbering},
                     {"word/footnotes.xml", kFootnotes}},
                    kBare},
        PackageCase{"AMissingSidePartLeavesTheBody",
                    {{"_rels/.rels", package_relationships("word/document.xml")},
                     {"word/_rels/document.xml.rels", side_relationships("gone.xml", "footnotes.xml")},
                     {"word/document.xml", kBody},
                     {"word/footnotes.xml", kFootnotes}},
                    "Read[1]\n\n[1] A note."},
        PackageCase{"MainPartEscapingThePackage",
                    {{"_rels/.rels", package_relationships("../word/document.xml")}, {"word/document.xml", kBody}},
                    std::string(kNoBody),
                    false},
        PackageCase{"MainPartMissing",
                    {{"_rels/.rels", package_relationships("word/document2.xml")}, {"word/document.xml", kBody}},
                    std::string(kNoBody),
                    false},
        // The package's relationships are the only way to its main part.
        PackageCase{"NoPackageRelationships", {{"word/document.xml", kBody}}, std::string(kNoBody), false},
        PackageCase{
            "NoOfficeDocumentRelationship",
            {{"_rels/.rels", relationships_part({{"styles", "word/document.xml"}})}, {"word/document.xml", kBody}},
            std::string(kNoBody),
            false},
        PackageCase{"PackageRelationshipsNotXml",
                    {{"_rels/.rels", "officeDocument word/document.xml"}, {"word/document.xml", kBody}},
                    std::string(kNoBody),
                    false}),
    ardel::testing::CaseName());

// The relationships Word writes with its styles: a list numbered through its paragraph
// style is numbered only when the styles part is found.
TEST(DocxPackage, TheStylesPartIsFoundByItsRelationship) {
  // The style names list 1 but no level, and the expected "1." is the pattern of level 0, so a
  // missing level counts as 0.
  const std::string styles = wordml_part(
      "styles",
      "<w:style w:type=\"paragraph\" w:styleId=\"Steps\"><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>"
      "</w:style>");
  // The first paragraph has no numPr of its own and can get its number only through the style. The
  // second has no style and must stay unnumbered.
  const std::string body =
      document("<w:p><w:pPr><w:pStyle w:val=\"Steps\"/></w:pPr>" + run("Mix") + "</w:p>" + paragraph(run("Bake")));
  ardel::testing::TempHome home;
  const auto path = home.root() / "doc.docx";
  // The name of the relationships part follows from the main part's: word/document2.xml has its
  // own in word/_rels/document2.xml.rels. The styles are in styles2.xml, so a reader that looked
  // for Word's usual name would miss them.
  ardel::testing::write_zip(path,
                            {{"_rels/.rels", package_relationships("/word/document2.xml")},
                             {"word/_rels/document2.xml.rels",
                              relationships_part({{"styles", "styles2.xml"}, {"numbering", "numbering.xml"}})},
                             {"word/document2.xml", body},
                             {"word/styles2.xml", styles},
                             {"word/numbering.xml", kNumbering}});
  const DocumentText result = read_document_text(path, "docx");
  ASSERT_EQ(result.status, TextStatus::ok) << result.note.value_or("");
  // "Mix" gets its number by way of all three parts: the body names the style Steps, the styles
  // part gives it list 1, and the numbering part turns that into "1.". If the styles were not
  // found, the text would start with a bare "Mix".
  EXPECT_EQ(result.text, "1. Mix\nBake");
}

}  // namespace
}  // namespace ardel
