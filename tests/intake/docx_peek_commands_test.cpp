// A Word brief as a student picks it: its peek through the headless command runner has the
// list numbers, the text box once, the equation and the footnote.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "files/document_fixtures.hpp"
#include "intake_fixture.hpp"
#include "invoke/run_invoke.hpp"

namespace ardel::testing {
namespace {

class DocxPeekCommandsTest : public IntakeTest {};

// Wraps text in a paragraph at level 0 of list 1, the id that the numbering part must define. The
// text goes in unescaped, so it may not contain XML markup characters.
std::string numbered(const std::string& text) {
  return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>" + text +
         "</w:t></w:r></w:p>";
}

TEST_F(DocxPeekCommandsTest, PeekReadsWordsStructures) {
  // The text box appears twice, as Choice and as Fallback for older readers, so a reader that
  // takes both would repeat Due Friday.
  const std::string body =
      "<w:body><w:p><w:r><w:t>Brief</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">"
      "<w:drawing><wps:txbx><w:txbxContent><w:p><w:r><w:t>Due Friday</w:t></w:r></w:p></w:txbxContent>"
      "</wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent><w:p><w:r>"
      "<w:t>Due Friday</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback>"
      "</mc:AlternateContent></w:r></w:p>" +
      numbered("Define the mean.") + numbered("Show that") +
      "<w:p><m:oMathPara><m:oMath><m:f><m:num><m:r><m:t>a+b</m:t></m:r></m:num><m:den><m:r><m:t>2</m:t></m:r>"
      "</m:den></m:f></m:oMath></m:oMathPara></w:p><w:p><w:r><w:t>See the text</w:t></w:r><w:r>"
      "<w:footnoteReference w:id=\"1\"/></w:r></w:p></w:body>";
  // List 1 points to abstract list 0, whose level 0 starts at 1 with the pattern "Question %1.".
  // The two numbered paragraphs therefore become Question 1. and Question 2.
  const std::string numbering = wordml_part(
      "numbering",
      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt "
      "w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"Question %1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
      "w:val=\"0\"/></w:num>");
  // The separator entry is only the rule drawn above notes and must not show up as a note. Id 1
  // matches the reference in the body.
  const std::string footnotes =
      wordml_part("footnotes",
                  "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                  "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t>Chapter "
                  "2.</w:t></w:r></w:p></w:footnote>");
  const auto path = course() / "brief.docx";
  write_docx_parts(path, {{"word/document.xml", wordml_part("document", body)},
                          {"word/numbering.xml", numbering},
                          {"word/footnotes.xml", footnotes}});

  // One request is one line of JSON ended by a newline. The path is pasted in unescaped, so it
  // must hold no quote or backslash.
  const InvokeRun result =
      run_invoke(home(), R"({"cmd":"peek_files","args":{"paths":[")" + path.string() + "\"]}}\n");
  ASSERT_EQ(result.status, 0) << result.errors;
  ASSERT_EQ(result.lines.size(), 1u);
  // A reply without "ok" makes at throw, which fails the test.
  const auto peeks = nlohmann::json::parse(result.lines[0]).at("ok");
  ASSERT_EQ(peeks.size(), 1u);
  // The fraction is flattened to one line, with brackets round a+b to keep its meaning. The note's
  // text follows the body after a blank line, under the same [1] as its reference.
  EXPECT_EQ(peeks[0].at("text"),
            "Brief\nDue Friday\nQuestion 1. Define the mean.\nQuestion 2. Show that\n(a+b)/2\nSee the text[1]\n\n"
            "[1] Chapter 2.");
}

}  // namespace
}  // namespace ardel::testing
