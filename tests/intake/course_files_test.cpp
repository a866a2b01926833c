/*
 * Covers reading what a course folder holds: resolving a relative path without leaving the folder,
 * splitting text into lines, reading a text file up to a byte limit, describing a path, and taking
 * short text previews called peeks. Most tests write small files or links into the fixture's
 * course folder, call one function and compare values or error texts. The lies_within and
 * split_lines tests need no fixture because they work on plain strings. The last two tests build
 * PDF and Word files, and the final one uses read_document_text as the reference for a peek.
 */
#include <gtest/gtest.h>

#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "intake/intake.hpp"
#include "intake_fixture.hpp"

namespace ardel::intake {
namespace {

namespace fs = std::filesystem;
using testing::IntakeTest;

class CourseFilesTest : public IntakeTest {};

TEST_F(CourseFilesTest, ResolvesOnlyInsideTheCourseFolder) {
  put(course() / "hw/a.txt");
  put(outside() / "x.pdf");
  // A sibling whose name begins with the course folder's own name, which a bare prefix comparison
  // would let through.
  put(home().root() / "course2/a.txt");
  // The path link-out.pdf looks local, so the check has to follow the link before comparing. The
  // second link stays inside and resolves to its target.
  fs::create_symlink(outside() / "x.pdf", course() / "link-out.pdf");
  fs::create_symlink(course() / "hw/a.txt", course() / "link-in.txt");
  const std::string folder = course().string();
  EXPECT_EQ(*resolve_course_file(folder, "hw/a.txt"), fs::canonical(course() / "hw/a.txt").string());
  EXPECT_EQ(*resolve_course_file(folder, "link-in.txt"), fs::canonical(course() / "hw/a.txt").string());

  // Being outside is reported without the path, while a missing file is named by the relative path
  // the caller gave.
  const std::vector<std::pair<std::string, std::string>> refused{
      {"../outside/x.pdf", "That file is outside the course folder"},
      {"link-out.pdf", "That file is outside the course folder"},
      {"../course2/a.txt", "That file is outside the course folder"},
      {outside().string() + "/x.pdf", "That file is outside the course folder"},
      {"hw/gone.txt", "hw/gone.txt has moved or been deleted"},
  };
  for (const auto& [rel, message] : refused) {
    auto result = resolve_course_file(folder, rel);
    ASSERT_FALSE(result.has_value()) << rel;
    EXPECT_EQ(result.error(), message);
  }
  // The string in folder still holds the old path. With both folder and file gone, the folder is
  // the one reported.
  fs::rename(course(), home().root() / "renamed");
  EXPECT_EQ(resolve_course_file(folder, "hw/a.txt").error(), "The course folder has moved or been deleted");
}

TEST(LiesWithin, ComparesWholeComponents) {
  EXPECT_TRUE(lies_within("/a/cs", "/a/cs"));
  EXPECT_TRUE(lies_within("/a/cs", "/a/cs/x.txt"));
  // A trailing slash gives a path an empty last component, which must not count as a mismatch.
  EXPECT_TRUE(lies_within("/a/cs/", "/a/cs/x.txt"));
  EXPECT_TRUE(lies_within("/", "/a"));
  EXPECT_FALSE(lies_within("/a/cs", "/a/cs2/x.txt"));
  EXPECT_FALSE(lies_within("/a/cs", "/a/c"));
  EXPECT_FALSE(lies_within("/a/cs", "/a"));
}

TEST(SplitLines, LineEnds) {
  // A line end closes a line and does not open another, so "a\r\nb\n" has two lines and "\n\n" two
  // empty ones. In "a\r\r\nb" the first \r closes a, then \r\n together closes one empty line.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"", {}},
      {"a\r\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n\n", {"", ""}},
      {"a\rb\r", {"a", "b"}},
      {"last\r", {"last"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(split_lines(text), lines) << text;
}

TEST_F(CourseFilesTest, ReadsTheFirstMebibyteAsLines) {
  // One byte short of the limit: adding a newline fills it exactly, which must not count as
  // truncated.
  const std::string exact(kMaxTextFileBytes - 1, 'a');
  auto whole = read_course_text_file(put(course() / "exact.txt", exact + "\n").string());
  ASSERT_TRUE(whole.has_value());
  EXPECT_FALSE(whole->truncated);
  ASSERT_EQ(whole->lines.size(), 1u);

  // A two-byte character cut by the limit reads as one replacement character.
  auto cut = read_course_text_file(put(course() / "cut.txt", exact + "\xc3\xa9 more").string());
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(cut->truncated);
  // Byte \xc3 is the last one inside the limit and \xa9 the first beyond it. The lone half becomes
  // U+FFFD, written here as its three UTF-8 bytes.
  EXPECT_EQ(cut->lines.back(), exact + "\xef\xbf\xbd");

  const std::string missing = (course() / "missing.txt").string();
  EXPECT_EQ(read_course_text_file(missing).error(), "Can't open " + missing + ": No such file or directory");
  // A folder where a file was is told in words, not as the system's "Is a directory".
  EXPECT_EQ(read_course_text_file(course().string()).error(),
            "course is a folder, not a file, so there's nothing to show.");
}

TEST_F(CourseFilesTest, InspectsPaths) {
  const std::string file = put(course() / "a.txt", "hello").string();
  auto info = inspect_path(file);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->name, "a.txt");
  EXPECT_FALSE(info->is_dir);
  EXPECT_EQ(info->size, 5u);
  auto folder = inspect_path(course().string() + "/");
  ASSERT_TRUE(folder.has_value());
  // The path is returned as given, slash included, but the name is still taken from the last real
  // component.
  EXPECT_EQ(folder->path, course().string() + "/");
  EXPECT_EQ(folder->name, "course");
  EXPECT_TRUE(folder->is_dir);
  // The root and a path ending in .. do exist, yet neither ends in a name to show, so they are
  // refused like the missing and empty ones.
  for (const std::string& nothing :
       {std::string("/"), (course() / "missing").string(), std::string(""), course().string() + "/.."})
    EXPECT_FALSE(inspect_path(nothing).has_value()) << nothing;
}

TEST_F(CourseFilesTest, PeeksAtTheFirstSixPaths) {
  std::string long_text;
  // Each character takes two bytes, so a limit counted in bytes would give half the expected text.
  for (int i = 0; i < 3000; ++i) long_text += "\xc3\xa9";
  std::vector<std::string> paths{
      put(course() / "long.txt", long_text).string(),
      course().string(),
      (course() / "missing.md").string(),
      sized(course() / "huge.txt", kMaxPeekFileBytes + 1).string(),
      put(course() / "pic.png", "\x89PNG").string(),
      put(course() / "short.md", "# Title\n").string(),
      put(course() / "seventh.txt", "never").string(),
  };
  const auto peeks = peek_paths(paths);
  // The limit of six applies before missing paths are dropped: missing.md uses a place and yields
  // nothing, leaving five, and seventh.txt does not move up to fill the gap.
  ASSERT_EQ(peeks.size(), 5u);
  EXPECT_EQ(peeks[0].name, "long.txt");
  EXPECT_EQ(peeks[0].text.size(), kMaxPeekChars * 2);
  EXPECT_EQ(peeks[1].name, "course");
  EXPECT_EQ(peeks[1].text, "");
  EXPECT_EQ(peeks[2].name, "huge.txt");
  // One byte over the size limit keeps the entry but leaves its text empty, as for the folder and
  // the picture.
  EXPECT_EQ(peeks[2].text, "");
  EXPECT_EQ(peeks[3].text, "");
  EXPECT_EQ(peeks[4].name, "short.md");
  EXPECT_NE(peeks[4].text.find("Title"), std::string::npos);
}

TEST_F(CourseFilesTest, PeeksAtDocumentText) {
  const auto pdf = course() / "notes.pdf";
  testing::write_file(pdf, testing::make_pdf({{"Lecture one: the cell membrane and its many proteins."}}));
  // The upper-case extension must still be recognised as Word, while the name keeps its case.
  const auto docx = course() / "Brief.DOCX";
  testing::write_docx(docx, testing::docx_part("<w:p><w:r><w:t>Write 500 words</w:t></w:r></w:p>"));
  const auto peeks = peek_paths({pdf.string(), docx.string()});
  ASSERT_EQ(peeks.size(), 2u);
  EXPECT_NE(peeks[0].text.find("Lecture one: the cell membrane"), std::string::npos) << peeks[0].text;
  EXPECT_EQ(peeks[1].name, "Brief.DOCX");
  EXPECT_EQ(peeks[1].text, "Write 500 words");
}

TEST_F(CourseFilesTest, APdfPeekIsTheBeginningOfItsWholeText) {
  // The peek's 2,500 characters end on the second page, between blank lines and trailing
  // spaces; the third page is never part of it.
  std::vector<std::vector<std::string>> pages(3);
  // The 30 strings of a page total 1,595 characters and two pages 3,190, so the cut at 2,500 lands
  // on the second. Varying widths make a shifted or lost line visible.
  for (int page = 0; page < 3; ++page)
    for (int line = 0; line < 30; ++line)
      pages[page].push_back("Page " + std::to_string(page) + " line " + std::to_string(line) + ": " +
                            std::string(static_cast<std::size_t>(20 + line), 'w') + "   ");
  const auto pdf = course() / "Long Notes.PDF";
  testing::write_file(pdf, testing::make_pdf(pages));
  const auto peeks = peek_paths({pdf.string()});
  ASSERT_EQ(peeks.size(), 1u);
  const DocumentText whole = read_document_text(pdf, "pdf");
  ASSERT_EQ(whole.status, TextStatus::ok);
  EXPECT_EQ(peeks[0].text, whole.text.substr(0, kMaxPeekChars));
  // Needed besides the comparison above, because substr on a shorter text would also match without
  // any cut.
  EXPECT_EQ(peeks[0].text.size(), kMaxPeekChars);
}

}  // namespace
}  // namespace ardel::intake
