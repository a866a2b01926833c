/*
 * Checks where class folders are placed and when a request for one is refused. class_base_folder
 * picks the base directory, and prepare_class_folder either makes a new folder under a base or
 * adopts an existing folder passed to it. The tests arrange files and symlinks below the fixture's
 * home and root, call one of the two, and compare the returned value or the exact error text. They
 * work on the real file system, and one also changes HOME for the process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "intake/intake.hpp"
#include "intake_fixture.hpp"

namespace ardel::intake {
namespace {

namespace fs = std::filesystem;
using testing::IntakeTest;

class ClassFolderTest : public IntakeTest {
 protected:
  std::string documents() const { return (home().home() / "Documents").string(); }
};

TEST_F(ClassFolderTest, BaseFolder) {
  // An explicit base comes back as given, with no check that it exists.
  EXPECT_EQ(*class_base_folder(std::string("/no/such/place")), "/no/such/place");
  EXPECT_EQ(*class_base_folder(std::nullopt), documents() + "/Ardel");

  // The comment line and the desktop entry have to be skipped, and $HOME expanded, to arrive at
  // Papers.
  put(home().home() / ".config/user-dirs.dirs",
      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  EXPECT_EQ(*class_base_folder(std::nullopt), (home().home() / "Papers/Ardel").string());
  // The trailing slash must not double up: /srv/docs/ gives /srv/docs/Ardel.
  put(home().home() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
  EXPECT_EQ(*class_base_folder(std::nullopt), "/srv/docs/Ardel");
  put(home().home() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");  // disabled
  EXPECT_EQ(*class_base_folder(std::nullopt), documents() + "/Ardel");

  // Copied into a string because the pointer from getenv may not survive the unsetenv below.
  const std::string saved = std::getenv("HOME");
  ::unsetenv("HOME");
  auto unknown = class_base_folder(std::nullopt);
  ::setenv("HOME", saved.c_str(), 1);
  // Asserted only after HOME is restored, since a failing ASSERT returns at once and would leave
  // later tests without it.
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), "unknown path");
}

TEST_F(ClassFolderTest, NewClassFolderUnderTheDefaultBase) {
  auto made = prepare_class_folder("  Biology: Cells?  ", std::nullopt, std::nullopt);
  ASSERT_TRUE(made.has_value()) << made.error();
  // The class name is only trimmed, while the folder name also loses the colon and question mark.
  EXPECT_EQ(made->name, "Biology: Cells?");
  EXPECT_EQ(made->folder, documents() + "/Ardel/Biology Cells");
  EXPECT_TRUE(fs::is_directory(made->folder));

  auto again = prepare_class_folder("Biology: Cells?", std::nullopt, std::nullopt);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(),
            "There's already a folder called \"Biology Cells\" in " + documents() + "/Ardel. Pick another name.");
}

TEST_F(ClassFolderTest, StoresTheCanonicalFolderOfANewClass) {
  // The base is reached through a link to Documents, so the stored folder must show the resolved
  // path, without docs-link.
  fs::create_directory_symlink(home().home() / "Documents", home().root() / "docs-link");
  const std::string base = (home().root() / "docs-link/Classes").string();
  auto made = prepare_class_folder("Art", std::nullopt, base);
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_EQ(made->folder, documents() + "/Classes/Art");
}

TEST_F(ClassFolderTest, Refusals) {
  put(home().root() / "taken/Chem");
  struct Case {
    std::string name;
    std::optional<std::string> folder, base;
    std::string message;
  };
  const std::string missing_parent = (home().root() / "no/parent/base").string();
  // The rows also fix the order of checks: a blank name with an unusable base reports the name.
  // The last row spells home with a trailing /. so a plain string comparison would miss it.
  const std::vector<Case> cases{
      {"   ", std::nullopt, missing_parent, "Give the class a name."},
      {"CON", std::nullopt, std::nullopt, "Give the class a name."},
      {"?*", std::nullopt, std::nullopt, "Give the class a name."},
      {"Chem", std::nullopt, missing_parent,
       "The folder for your classes doesn't exist. Pick another in Settings \u203a Files."},
      {"Chem", std::nullopt, "relative-base",
       "The folder for your classes doesn't exist. Pick another in Settings \u203a Files."},
      {"Chem", std::nullopt, (home().root() / "taken").string(),
       "There's already a folder called \"Chem\" in " + (home().root() / "taken").string() +
           ". Pick another name."},
      {"Chem", (home().root() / "absent").string(), std::nullopt, "Can't open that folder."},
      {"Chem", "/", std::nullopt,
       "That folder is too big to be one course. Pick the course's own folder instead."},
      {"Chem", home().home().string() + "/.", std::nullopt,
       "That folder is too big to be one course. Pick the course's own folder instead."},
  };
  for (const auto& c : cases) {
    auto result = prepare_class_folder(c.name, c.folder, c.base);
    ASSERT_FALSE(result.has_value()) << c.name << " " << c.folder.value_or("-");
    EXPECT_EQ(result.error(), c.message);
  }
  // A refused request must leave no partly made base behind.
  EXPECT_FALSE(fs::exists(missing_parent));
}

TEST_F(ClassFolderTest, AdoptsAnExistingFolderByItsCanonicalPath) {
  fs::create_directory_symlink(course(), home().root() / "course-link");
  // Both the link and the /./ vanish from the result, and the folder keeps its own name although
  // the class is called Physics.
  auto adopted = prepare_class_folder("Physics", (home().root() / "course-link/./").string(), std::nullopt);
  ASSERT_TRUE(adopted.has_value()) << adopted.error();
  EXPECT_EQ(adopted->folder, fs::canonical(course()).string());
}

TEST_F(ClassFolderTest, CreatesAMissingBaseOneLevelDeep) {
  // Only the last component is missing here, so it gets created; no/parent/base in Refusals lacks
  // its parents too and is turned down.
  const fs::path base = home().root() / "classes";
  auto made = prepare_class_folder("Essay Writing", std::nullopt, base.string());
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_TRUE(fs::is_directory(base / "Essay Writing"));
}

}  // namespace
}  // namespace ardel::intake
