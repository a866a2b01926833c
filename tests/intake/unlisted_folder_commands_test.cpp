// The commands that scan a course folder and replace its catalogue, meeting a folder they
// cannot list: what is stored below it stays as it was, and the rest is brought up to date.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "db/db.hpp"
#include "support/answer_table.hpp"
#include "support/temp_home.hpp"
#include "support/unreadable.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Holds a course with two assignment folders, one of which the tests make unlistable. The tests
// compare the database before and after a rescan, so the helpers read and write it directly,
// beside the running session.
class UnlistedFolderCommandsTest : public AnswerTableTest {
 protected:
  UnlistedFolderCommandsTest() {
    fs::create_directories(course / "essay");
    fs::create_directories(course / "lab" / "week 1");
    fs::create_directories(picked);
    std::ofstream(course / "essay" / "brief.txt") << "Write an essay.";
    std::ofstream(course / "lab" / "week 1" / "sheet.txt") << "lab sheet";
    std::ofstream(course / "notes.txt") << "lecture notes";
    std::ofstream(picked / "extra.txt") << "picked";
  }

  //! Imports the course (id 1; assignments essay 1 and lab 2) and stores the lab's reading
  //! and a work file, which hang on nothing a rescan protects but its files.
  void import_course(InvokeSession& session) {
    // Goes through the real command so that the ids and file rows are those the application makes.
    // The assertion ends just this helper, not the calling test.
    const json imported = answer(session, call("import_course", {{"folder", course.string()}}));
    ASSERT_TRUE(imported.contains("ok")) << imported;
    // A rescan that dropped the lab and added it again would lose these values, as nothing on disk
    // could restore them. The folder condition guards the assumption that the lab got id 2.
    execute(
        "UPDATE assignments SET summary = 'Measure the leaves.' WHERE id = 2 AND folder = 'lab';"
        "INSERT INTO work_files (assignment_id, rel_path, fp, text, seen_at)"
        " VALUES (2, 'lab/week 1/sheet.txt', 'fp', 'lab sheet', 0)");
    // Remembered so that a row removed and stored again under a new id can be told from one left
    // alone.
    sheet_id = count("SELECT id FROM files WHERE rel_path = 'lab/week 1/sheet.txt'");
  }

  // With no answer this gives a null JSON value, for which contains("ok") is false, so the
  // caller's check fails without reading an empty optional.
  static json answer(InvokeSession& session, const json& command) {
    auto answered = session.answer(session.send(command));
    return answered ? *answered : json();
  }
  // Opens its own connection for the one call and lets it go again, so no lock stays behind to
  // hold up the session. The batch form allows several statements in one string.
  static void execute(const std::string& sql) {
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    database.lock()->execute_batch(sql);
  }
  static std::int64_t count(const std::string& sql) {
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    return database.lock()->query_value<std::int64_t>(sql);
  }
  // The path is placed straight into the SQL text, so it must not contain a single quote.
  static std::int64_t files_at(const std::string& rel_path) {
    return count("SELECT COUNT(*) FROM files WHERE rel_path = '" + rel_path + "'");
  }

  //! The lab as stored before: its file under its old id, its reading and its work file.
  void expect_lab_kept() const {
    // The conditions sit in one query on purpose: the count is 1 only if the old file id, its
    // path, its link to assignment 2 and the stored summary have survived together.
    EXPECT_EQ(count("SELECT COUNT(*) FROM files f JOIN assignments a ON a.id = f.assignment_id"
                    " WHERE f.id = " +
                    std::to_string(sheet_id) +
                    " AND f.rel_path = 'lab/week 1/sheet.txt'"
                    " AND a.id = 2 AND a.folder = 'lab' AND a.summary = 'Measure the leaves.'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM work_files WHERE assignment_id = 2"), 1);
  }

  // Declared before the two paths, which are initialised from it. sheet_id stays 0 until
  // import_course() has run, so expect_lab_kept() is meaningful only after that.
  TempHome home;
  fs::path course = home.root() / "Biology";
  fs::path picked = home.root() / "picked";
  std::int64_t sheet_id = 0;
};

// `arguments` is a function, not a ready value, because the picked folder's path exists only once
// the fixture is built. A plain function pointer is enough, since the lambdas given below capture
// nothing.
struct Rescanning {
  const char* name;
  const char* command;
  json (*arguments)(const fs::path& picked);
  const char* added;  // the copy the command makes, as catalogued; none when it copies nothing
};
// GoogleTest finds this by argument type and uses it to show the parameter in its output; without
// it the struct would be printed as raw bytes.
void PrintTo(const Rescanning& rescanning, std::ostream* out) { *out << rescanning.name; }

struct LockedFolder {
  const char* name;
  const char* folder;  // below the course folder
};
void PrintTo(const LockedFolder& locked, std::ostream* out) { *out << locked.folder; }

class RescanningCommandTest : public UnlistedFolderCommandsTest,
                              public ::testing::WithParamInterface<std::tuple<Rescanning, LockedFolder>> {};

// Each command is run against a course that has changed in two ways since the import, so the test
// can tell a rescan that spared the locked folder from one that did nothing at all.
TEST_P(RescanningCommandTest, KeepsWhatLiesBelowAnUnlistedFolderAndUpdatesTheRest) {
  const auto& [rescanning, locked] = GetParam();
  InvokeSession session({}, bound_by_file_permissions());
  ASSERT_TRUE(session.started());
  import_course(session);
  // One file goes and one appears, both outside the lab: the rescan has to drop the first from the
  // catalogue and add the second.
  fs::remove(course / "notes.txt");
  std::ofstream(course / "essay" / "draft.txt") << "First go.";
  {
    // The inner block limits the lock to this one command; it is over before the session finishes
    // and the rows are checked.
    const Unreadable unreadable(course / locked.folder);
    const json answered = answer(session, call(rescanning.command, rescanning.arguments(picked)));
    EXPECT_TRUE(answered.contains("ok")) << answered;
  }
  EXPECT_EQ(session.finish(), 0);
  expect_lab_kept();
  EXPECT_EQ(files_at("essay/draft.txt"), 1);
  EXPECT_EQ(files_at("notes.txt"), 0);
  if (rescanning.added != nullptr) {
    EXPECT_EQ(files_at(rescanning.added), 1);
  }
}

// Five commands with two locked folders make ten tests. Locking "lab" hides the assignment folder
// itself, while locking "lab/week 1" leaves it listable and hides only the folder with the sheet.
// Each `added` path follows from the arguments: assignment 1 is essay, so its copy is
// essay/extra.txt.
INSTANTIATE_TEST_SUITE_P(
    Commands, RescanningCommandTest,
    ::testing::Combine(
        ::testing::Values(Rescanning{"RescanCourse", "rescan_course",
                                     [](const fs::path&) {
                                       return json{{"courseId", 1}};
                                     },
                                     nullptr},
                          Rescanning{"AddCourseFiles", "add_course_files",
                                     [](const fs::path& picked) {
                                       return json{{"courseId", 1}, {"paths", {(picked / "extra.txt").string()}}};
                                     },
                                     "extra.txt"},
                          Rescanning{"AddAssignmentFiles", "add_assignment_files",
                                     [](const fs::path& picked) {
                                       return json{{"courseId", 1},
                                                   {"assignmentId", 1},
                                                   {"paths", {(picked / "extra.txt").string()}}};
                                     },
                                     "essay/extra.txt"},
                          Rescanning{"AddAssignmentFilesToANewFolder", "add_assignment_files",
                                     [](const fs::path& picked) {
                                       // With `brief` set, the copy goes into a Brief folder
                                       // inside the new one, hence the catalogued path Essay
                                       // 2/Brief/extra.txt.
                                       return json{{"courseId", 1},
                                                   {"newFolder", "Essay 2"},
                                                   {"paths", {(picked / "extra.txt").string()}},
                                                   {"brief", true}};
                                     },
                                     "Essay 2/Brief/extra.txt"},
                          Rescanning{"MakeCodeFolder", "make_code_folder",
                                     [](const fs::path&) { return json{{"assignmentId", 1}}; }, nullptr}),
        ::testing::Values(LockedFolder{"AssignmentFolder", "lab"}, LockedFolder{"Subfolder", "lab/week 1"})),
    [](const auto& test) {
      // Gives names such as RescanCourse_AssignmentFolder. GoogleTest accepts just letters, digits
      // and underscores here, so the folder "lab/week 1" could not serve as a name itself.
      return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
    });

// When the course folder itself can't be listed there is no rest to bring up to date, so the
// command must fail outright rather than treat the course as empty and clear its catalogue.
TEST_F(UnlistedFolderCommandsTest, ACourseFolderThatCannotBeListedFailsTheRescanAndKeepsTheCatalogue) {
  InvokeSession session({}, bound_by_file_permissions());
  ASSERT_TRUE(session.started());
  import_course(session);
  {
    const Unreadable unreadable(course);
    // The message shows the canonical path, which can differ from `course` if the temporary folder
    // is reached through a link.
    expect_answers(session, {{call("rescan_course", {{"courseId", 1}}),
                              {{"err", fs::canonical(course).string() + " isn't a folder I can open"}}}});
  }
  EXPECT_EQ(session.finish(), 0);
  expect_lab_kept();
  // The three files found by the import: the essay brief, the lab sheet and notes.txt, which this
  // test leaves in place.
  EXPECT_EQ(count("SELECT COUNT(*) FROM files"), 3);
}

}  // namespace
}  // namespace ardel::testing
