// The course, assignment and linked folders as work_files, review_work and the openers meet
// them later: unreadable, or resolving to a folder linking refuses. Nothing stored is lost
// and nothing from outside is stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/db.hpp"
#include "invoke/invoke_session.hpp"
#include "support/answer_table.hpp"
#include "support/temp_home.hpp"
#include "support/unreadable.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// These two folder messages are expected with not_found, the two below them with bad_request.
constexpr const char* kCourseUnavailable =
    "Your course folder is unavailable. Check that it is still there, then try again.";
constexpr const char* kWorkUnavailable = "Your work folder is unavailable. Pick it again.";
constexpr const char* kNotAFolder = "Pick a folder (not a whole drive).";
constexpr const char* kTooBroad =
    "That folder is too big to hold one assignment's work. Pick the work's own folder instead.";

// Builds the folders and database rows in its constructor, so a test finds both in place before it
// starts a session. The runner then works on that same database, and tests change or count its
// rows through execute and count.
class WorkFoldersTest : public AnswerTableTest {
 protected:
  WorkFoldersTest() {
    fs::create_directories(course / "essay" / "drafts");
    fs::create_directories(code / "lib");
    std::ofstream(course / "essay" / "brief.txt") << "Write a parser.";
    std::ofstream(course / "essay" / "drafts" / "plan.txt") << "1. read\n2. parse\n";
    // Sits in the course folder but outside essay. all_files leaves it out, so a listing of the
    // whole course would not match the expected answer.
    std::ofstream(course / "other.txt") << "not the assignment's";
    std::ofstream(code / "main.py") << "import sys\n";
    std::ofstream(code / "lib" / "util.py") << "def f():\n    return 1\n";
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    auto sql = database.lock();
    sql->execute("INSERT INTO courses (id, name, folder) VALUES (1, 'Bio', ?1)", course.string());
    // The folder is relative to the course folder: 'essay' here means Biology/essay.
    sql->execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'essay', 'essay')");
    // fs::canonical throws when the path does not exist, so the folders have to be created before
    // this row is written.
    sql->execute("INSERT INTO code_folders (assignment_id, path) VALUES (1, ?1)", fs::canonical(code).string());
  }

  //! Runs SQL against the data folder's database while the runner waits between calls.
  static void execute(const std::string& sql) {
    // The handle is local and the lock is a temporary of the next statement, so both are gone
    // before the session is asked anything more.
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    database.lock()->execute_batch(sql);
  }
  static std::int64_t count(const std::string& sql) {
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    return database.lock()->query_value<std::int64_t>(sql);
  }
  //! The assignment's four files as a sync sums them up, none changed.
  static json all_files(bool is_new, bool unreviewed) {
    json summaries = json::array();
    // Linked files are listed under the last part of the linked folder's path, "hw 1". Line counts
    // ignore a closing newline: "1. read\n2. parse\n" is 2 lines, and the brief, which has no
    // newline, is 1.
    for (const auto& [path, lines] : {std::pair{"essay/brief.txt", 1}, std::pair{"essay/drafts/plan.txt", 2},
                                      std::pair{"hw 1/lib/util.py", 2}, std::pair{"hw 1/main.py", 1}})
      summaries.push_back({{"relPath", path},
                           {"lines", lines},
                           {"added", 0},
                           {"removed", 0},
                           {"isNew", is_new},
                           {"unreviewed", unreviewed}});
    return summaries;
  }

  // Must stay declared before course and code, whose initialisers read home.root().
  TempHome home;
  fs::path course = home.root() / "Biology";
  fs::path code = home.root() / "projects" / "hw 1";
  json files = call("work_files", {{"assignmentId", 1}});
};

struct UnreadableCase {
  const char* name;
  const char* folder;  // below the temporary root
  const char* message;
};

class UnreadableFolderTest : public WorkFoldersTest, public ::testing::WithParamInterface<UnreadableCase> {};

// The first answer stores the files as new. The rows are then marked reviewed and given a note by
// SQL, so anything lost while the folder is locked shows up in the later answer or in the final
// counts.
TEST_P(UnreadableFolderTest, FailsAsAMissingFolderDoesAndKeepsEveryStoredRow) {
  InvokeSession session({}, bound_by_file_permissions());
  ASSERT_TRUE(session.started());
  expect_answers(session, {{files, ok(all_files(true, true))}});
  execute(
      "UPDATE work_files SET reviewed_fp = fp, reviewed_text = text;"
      "INSERT INTO work_notes (assignment_id, rel_path, line, line_text, text, kind, status, created_at)"
      " VALUES (1, 'hw 1/lib/util.py', 2, 'return 1', 'Name the value.', 'fix', 'open', 5)");
  {
    // The lock lasts until this block ends. The call is made twice because the first failure must
    // not change what the second one answers.
    const Unreadable locked(home.root() / GetParam().folder);
    expect_answers(session, {{files, error("not_found", GetParam().message)},
                             {files, error("not_found", GetParam().message)}});
  }
  // Readable again: the same files, none new, their review marks and notes kept.
  expect_answers(session, {{files, ok(all_files(false, false))},
                           {call("work_file_text", {{"assignmentId", 1}, {"relPath", "hw 1/lib/util.py"}}),
                            ok({{"lines", {"def f():", "    return 1"}}, {"truncated", false}})}});
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM work_notes WHERE status = 'open'"), 1);
  // The two rows are the brief and the plan; other.txt does not belong to the assignment.
  EXPECT_EQ(count("SELECT COUNT(*) FROM files WHERE course_id = 1 AND assignment_id = 1"), 2);
}

// In the subfolder cases the parent can still be listed and reading fails further down. The whole
// call must fail then too, not answer with a shorter list. The message depends on whether the
// folder lies under the course or under the linked folder.
INSTANTIATE_TEST_SUITE_P(Folders, UnreadableFolderTest,
                         ::testing::Values(UnreadableCase{"CourseFolder", "Biology", kCourseUnavailable},
                                           UnreadableCase{"AssignmentFolder", "Biology/essay", kCourseUnavailable},
                                           UnreadableCase{"AssignmentSubfolder", "Biology/essay/drafts",
                                                          kCourseUnavailable},
                                           UnreadableCase{"CodeFolder", "projects/hw 1", kWorkUnavailable},
                                           UnreadableCase{"CodeSubfolder", "projects/hw 1/lib", kWorkUnavailable}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WorkFoldersTest, AnUnreadableFolderElsewhereInTheCourseKeepsItsCatalogue) {
  fs::create_directories(course / "lab" / "week 1");
  std::ofstream(course / "lab" / "week 1" / "sheet.txt") << "lab sheet";
  execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (2, 1, 'lab', 'lab')");
  InvokeSession session({}, bound_by_file_permissions());
  ASSERT_TRUE(session.started());
  expect_answers(session, {{files, ok(all_files(true, true))}});
  {
    const Unreadable locked(course / "lab" / "week 1");
    // The locked folder belongs to assignment 2, so assignment 1 is still answered in full. Its
    // files are no longer new, but nothing has reviewed them.
    expect_answers(session, {{files, ok(all_files(false, true))}});
  }
  EXPECT_EQ(session.finish(), 0);
  // No SQL in this test inserts the row: it came from the first call and has to outlast the
  // second, which could not read the folder.
  EXPECT_EQ(count("SELECT COUNT(*) FROM files WHERE rel_path = 'lab/week 1/sheet.txt' AND assignment_id = 2"), 1);
}

// The target is a function because the cases are built before any fixture exists, while the
// temporary home is known only inside a running test.
struct RedirectCase {
  const char* name;
  fs::path (*target)(const TempHome&);
  const char* message;
};

class RedirectedFolderTest : public WorkFoldersTest, public ::testing::WithParamInterface<RedirectCase> {};

//! The opener's effect lines the runner printed.
std::size_t opener_effects(const InvokeSession& session) {
  std::size_t found = 0;
  // contains comes first because operator[] on a const json must not be given a key that is
  // absent.
  for (const json& line : session.seen())
    if (line.contains("shell") && line["shell"].get<std::string>().starts_with("open_")) ++found;
  return found;
}

TEST_P(RedirectedFolderTest, IsRefusedAsLinkingRefusesItAndNothingFromItIsStored) {
  InvokeSession session({}, bound_by_file_permissions());
  ASSERT_TRUE(session.started());
  expect_answers(session, {{files, ok(all_files(true, true))}});
  // The linked folder is replaced by a link to a folder linking would refuse.
  fs::remove_all(code);
  // The old folder has to be removed first, since a link cannot be created over an existing path.
  // The stored path stays the same and now resolves to the target.
  fs::create_directory_symlink(GetParam().target(home), code);
  const json refused = error("bad_request", GetParam().message);
  expect_answers(session, {
                              {files, refused},
                              {call("review_work", {{"assignmentId", 1}}), refused},
                              {call("open_code_editor", {{"assignmentId", 1}}), refused},
                              {call("open_draft", {{"assignmentId", 1}}), refused},
                              {call("link_code_folder", {{"assignmentId", 1}, {"path", code.string()}}), refused},
                          });
  // Both open calls above were refused, so neither may have printed an effect.
  EXPECT_EQ(opener_effects(session), 0u);
  EXPECT_EQ(session.finish(), 0);
  // What was stored from the folder before stays; nothing else came in under its name.
  EXPECT_EQ(count("SELECT COUNT(*) FROM work_files WHERE rel_path LIKE 'hw 1/%'"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RedirectedFolderTest,
    ::testing::Values(RedirectCase{"Root", [](const TempHome&) { return fs::path("/"); }, kNotAFolder},
                      RedirectCase{"Home", [](const TempHome& home) { return home.home(); }, kTooBroad},
                      RedirectCase{"HoldingTheDataFolder",
                                   [](const TempHome& home) { return home.home() / ".local"; }, kTooBroad}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace ardel::testing
