/*
 * Runs the functions behind making a class and adding assignment files against a fresh database
 * and real folders. Making a class stores a course and reports its folder through a callback,
 * which the fixture records; adding files copies them and returns the course with its new counts.
 * The tests read results from the returned rows, the recorded folders and the disk, and compare
 * refusals word for word.
 */
#include <gtest/gtest.h>

#include "intake/intake.hpp"
#include "intake_fixture.hpp"
#include "support/db_fixture.hpp"

namespace ardel::intake {
namespace {

namespace fs = std::filesystem;

class CatalogueBodiesTest : public testing::IntakeTest {
 protected:
  // Without a folder, create_class picks one from the name; with one, it adopts that folder and
  // the files in it.
  Result<Course> make_class(const std::string& name, const std::optional<std::string>& folder = std::nullopt) {
    return create_class(
        database_, [this](const std::string& f) { allowed_.push_back(f); }, name, folder, std::nullopt);
  }
  db::Database& database() { return database_; }
  const std::vector<std::string>& allowed() const { return allowed_; }

 private:
  // The base fixture is built before this member, so home() is ready when the database opens.
  db::Database database_{testing::open_fresh(home())};
  std::vector<std::string> allowed_;
};

TEST_F(CatalogueBodiesTest, CreatesAClassOnceAndAllowsItsFolder) {
  auto made = make_class("CS 101 Intro");
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_EQ(made->name, "CS 101 Intro");
  // The code is taken from the start of the name: "CS 101 Intro" gives "CS 101", while "Physics"
  // below gives none.
  EXPECT_EQ(made->code, "CS 101");
  EXPECT_EQ(made->file_count, 0);
  EXPECT_EQ(allowed(), std::vector<std::string>{made->folder});

  // The same folder through another spelling is the same course.
  auto again = make_class("Other", made->folder + "/.");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "That folder is already one of your courses.");

  put(course() / "hw1/brief.pdf");
  // The spaces around the name are trimmed, and the file already in hw1 counts at once as one file
  // and one assignment.
  auto adopted = make_class("  Physics  ", course().string());
  ASSERT_TRUE(adopted.has_value()) << adopted.error();
  EXPECT_EQ(adopted->name, "Physics");
  EXPECT_EQ(adopted->code, std::nullopt);
  EXPECT_EQ(adopted->file_count, 1);
  EXPECT_EQ(adopted->assignment_count, 1);
  // Three calls were made but two folders recorded: the refused one must not allow its folder
  // again.
  EXPECT_EQ(allowed().size(), 2u);
}

TEST_F(CatalogueBodiesTest, AddsFilesToNewAndExistingAssignments) {
  put(course() / "hw1/a.txt");
  auto course_row = make_class("Chem", course().string());
  ASSERT_TRUE(course_row.has_value());
  const std::int64_t id = course_row->id;
  const std::string picked = put(outside() / "task.pdf").string();

  // Both a new folder and assignment 999 are given. The new folder wins, so the unknown id causes
  // no refusal.
  auto fresh = add_assignment_files_body(database(), id, std::string("Essay 2"), 999, {picked}, true);
  ASSERT_TRUE(fresh.has_value()) << fresh.error();
  EXPECT_EQ(fresh->folder, "Essay 2");
  EXPECT_EQ(fresh->files, std::vector<std::string>{"task.pdf"});
  EXPECT_TRUE(fs::exists(course() / "Essay 2/Brief/task.pdf"));
  // hw1/a.txt and the new task.pdf make two, so the returned course is counted after the copy.
  EXPECT_EQ(fresh->course.file_count, 2);
  ASSERT_TRUE(fresh->assignment_id.has_value());

  // The inner block gives the connection back before the next call is handed the same database.
  // Were hw1 not found, the id would stay 0 and that call would fail.
  std::int64_t hw1 = 0;
  {
    auto connection = database().lock();
    for (const auto& a : db::list_course_assignments(*connection, id))
      if (a.folder == "hw1") hw1 = a.id;
  }
  auto existing = add_assignment_files_body(database(), id, std::nullopt, hw1, {picked}, true);
  ASSERT_TRUE(existing.has_value()) << existing.error();
  EXPECT_EQ(existing->folder, "hw1");
  EXPECT_EQ(existing->assignment_id, hw1);
  EXPECT_TRUE(fs::exists(course() / "hw1/task.pdf"));  // brief is not used for an existing one

  struct Case {
    std::int64_t course;
    std::optional<std::string> new_folder;
    std::optional<std::int64_t> assignment;
    std::string message;
  };
  // The last case names the folder made above, so it depends on the first call having worked.
  const std::vector<Case> cases{
      {999, std::string("x"), std::nullopt, "No such course"},
      {id, std::nullopt, 999, "No such assignment"},
      {id, std::nullopt, std::nullopt, "Choose a new folder name or an existing assignment."},
      {id, std::string("Essay 2"), std::nullopt,
       "There's already a folder called \"Essay 2\". Add the files to it instead, or pick another name."},
  };
  for (const auto& c : cases) {
    auto result = add_assignment_files_body(database(), c.course, c.new_folder, c.assignment, {picked}, false);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.message);
  }
}

}  // namespace
}  // namespace ardel::intake
