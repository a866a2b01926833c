/*
 * Copies picked files from outside a course into its folder and compares the returned names, the
 * exact refusals and the bytes on disk. The base fixture gives the two folders and the helpers
 * that write and read files; the class below adds a picked file and a call into an existing
 * folder. The tests go from name clashes, through the checks made before copying and the choice of
 * target folder, to a copy that fails part way.
 */
#include <gtest/gtest.h>

#include "intake/intake.hpp"
#include "intake_fixture.hpp"

namespace ardel::intake {
namespace {

namespace fs = std::filesystem;
using testing::IntakeTest;

class AddFilesTest : public IntakeTest {
 protected:
  // The file is written outside the course, since a path already inside it is refused. The same
  // name twice rewrites one file and gives the same path.
  std::string picked(const std::string& name, const std::string& bytes = "picked") {
    return put(outside() / name, bytes).string();
  }
  // An empty folder means the course folder itself, so the files land directly in it.
  Result<AddedFiles> add_here(const std::vector<std::string>& paths, const std::string& folder = "") {
    return add_files_to_course(course().string(), ExistingFolder{folder}, paths);
  }
  // Collects entries at any depth whose name starts with a dot, so a test can tell that a copy
  // left no hidden partial file.
  std::vector<std::string> hidden_leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().filename().string().front() == '.') names.push_back(entry.path().string());
    return names;
  }
};

TEST_F(AddFilesTest, NeverOverwritesAndNumbersNames) {
  put(course() / "notes.pdf", "old");
  put(course() / "notes (2).pdf", "old 2");
  put(course() / "README", "old readme");
  put(course() / "archive.tar.gz", "old archive");
  // notes.pdf is picked twice in one call: with "notes.pdf" and "notes (2).pdf" taken, the first
  // copy becomes (3) and the second must see it and become (4).
  const std::vector<std::string> paths{picked("notes.pdf", "new"), picked("README"), picked("archive.tar.gz"),
                                       picked("notes.pdf", "new"), picked(".hidden")};
  auto added = add_here(paths);
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(added->folder, "");
  // The number goes before the last extension only, so archive.tar.gz gives "archive.tar (2).gz";
  // README has no extension and takes it at the end. Nothing called .hidden was there, so that
  // name stays.
  EXPECT_EQ(added->files, (std::vector<std::string>{"notes (3).pdf", "README (2)", "archive.tar (2).gz",
                                                    "notes (4).pdf", ".hidden"}));
  EXPECT_EQ(read(course() / "notes.pdf"), "old");
  EXPECT_EQ(read(course() / "notes (3).pdf"), "new");
  EXPECT_EQ(read(outside() / "notes.pdf"), "new");  // the original stays
  // The picked .hidden is itself a dot file, so it is the one name expected here.
  EXPECT_EQ(hidden_leftovers(course()), std::vector<std::string>{(course() / ".hidden").string()});
}

TEST_F(AddFilesTest, ChecksEveryPickedPathBeforeCopying) {
  const std::string good = picked("good.txt");
  const std::string inside = put(course() / "hw/inside.txt").string();
  const std::string missing = (outside() / "missing.txt").string();
  fs::create_directories(outside() / "folder");
  // The link lies outside but leads to a file inside the course, so it is refused by where it
  // leads, under the link's own path.
  fs::create_symlink(inside, outside() / "link-in.txt");
  const std::string big = sized(outside() / "big.bin", kMaxAddedFileBytes + 1).string();
  struct Case {
    std::vector<std::string> paths;
    std::string message;
  };
  // In the cases with two paths the good file comes first, so copying while checking would leave
  // good.txt in the course.
  const std::vector<Case> cases{
      {{}, "No files to add."},
      {{good, missing}, "Can't find " + missing},
      {{good, (outside() / "folder").string()},
       (outside() / "folder").string() +
           " is a folder. Drop the files inside it, or add the whole folder as a course."},
      {{good, big}, big + " is over 200 MB."},
      {{good, inside}, inside + " is already in this course folder."},
      {{good, (outside() / "link-in.txt").string()},
       (outside() / "link-in.txt").string() + " is already in this course folder."},
      {{good, "/dev/null"}, "/dev/null isn't a file that can be copied."},
  };
  for (const auto& c : cases) {
    auto added = add_here(c.paths);
    ASSERT_FALSE(added.has_value());
    EXPECT_EQ(added.error(), c.message);
  }
  EXPECT_FALSE(fs::exists(course() / "good.txt"));
  // A file of exactly the limit passes its checks: the refusal is about the next path.
  const std::string limit = sized(outside() / "limit.bin", kMaxAddedFileBytes).string();
  // Had limit.bin been refused, its own message would have come before the one about the missing
  // file.
  EXPECT_EQ(add_here({limit, missing}).error(), "Can't find " + missing);
}

TEST_F(AddFilesTest, ExistingTargets) {
  fs::create_directories(course() / "hw1");
  // A link inside the course that leads out of it: its path looks local, but as a target it must
  // count as outside.
  fs::create_directory_symlink(outside(), course() / "escape");
  put(course() / "plain.txt");
  auto added = add_here({picked("a.txt")}, "hw1");
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(added->folder, "hw1");
  EXPECT_TRUE(fs::exists(course() / "hw1/a.txt"));

  // A missing folder has its own message; a plain file as the target gets the same one as a folder
  // outside.
  const std::vector<std::pair<std::string, std::string>> refused{
      {"gone", "The folder gone has moved or been deleted."}, {"escape", "That folder is outside the course."},
      {"..", "That folder is outside the course."},           {"/tmp", "That folder is outside the course."},
      {"plain.txt", "That folder is outside the course."},
  };
  for (const auto& [folder, message] : refused) {
    auto result = add_here({picked("b.txt")}, folder);
    ASSERT_FALSE(result.has_value()) << folder;
    EXPECT_EQ(result.error(), message);
  }
  const std::string course_text = course().string();
  auto moved = add_files_to_course(course_text + "-moved", ExistingFolder{""}, {picked("c.txt")});
  EXPECT_EQ(moved.error(), "The course folder has moved or been deleted.");
}

TEST_F(AddFilesTest, NewFolderWithBrief) {
  // With the flag true the file goes into a Brief folder inside the new one, while the answer
  // still names "Essay 2".
  auto added = add_files_to_course(course().string(), NewFolder{"Essay 2", true}, {picked("task.pdf")});
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(added->folder, "Essay 2");
  EXPECT_EQ(added->files, std::vector<std::string>{"task.pdf"});
  EXPECT_TRUE(fs::exists(course() / "Essay 2/Brief/task.pdf"));

  // The colon is dropped from the folder name, so "Essay: 2" meets the existing "Essay 2". A name
  // of nothing but spaces and question marks leaves no name at all.
  auto again = add_files_to_course(course().string(), NewFolder{"Essay: 2", false}, {picked("x.pdf")});
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(),
            "There's already a folder called \"Essay 2\". Add the files to it instead, or pick another name.");
  auto unnamed = add_files_to_course(course().string(), NewFolder{" ?? ", false}, {picked("x.pdf")});
  EXPECT_EQ(unnamed.error(), "Give the assignment folder a name.");
}

TEST_F(AddFilesTest, AFailedCopyLeavesNothingBehind) {
  // Reading a process's own memory file from offset 0 fails with an I/O error.
  fs::create_directories(course() / "hw");
  // The memory file passes the checks made up front and fails only when read, so first.txt is
  // already copied by then.
  auto added = add_here({picked("first.txt"), "/proc/self/mem"}, "hw");
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error(), "Couldn't copy mem: Input/output error");
  EXPECT_TRUE(fs::exists(course() / "hw/first.txt"));  // copies before the failure stay
  EXPECT_FALSE(fs::exists(course() / "hw/mem"));
  EXPECT_TRUE(hidden_leftovers(course()).empty());
}

}  // namespace
}  // namespace ardel::intake
