// Paths holding NUL through every command that takes a path: each is refused as a folder or
// file that cannot be opened (never cut at the NUL), and nothing is stored or made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/db.hpp"
#include "support/answer_table.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::string_literals;

// Lays out real folders and files in front of each NUL, so a command that stopped reading there
// would find something to link, import or copy instead of failing by chance.
class NulPathCommandsTest : public AnswerTableTest {
 protected:
  NulPathCommandsTest() {
    fs::create_directories(course / "essay");
    fs::create_directories(picked);
    fs::create_directories(base);
    std::ofstream(course / "essay" / "brief.txt") << "Write an essay.";
    std::ofstream(picked / "notes.txt") << "picked notes";
    std::ofstream(picked / "shot.png") << "\x89PNG";
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    auto sql = database.lock();
    // The course row is written directly, without a scan, so the catalogue starts with no files
    // although brief.txt is on disk. The test relies on this when it expects list_files to be
    // empty. The lock and the connection are locals, gone before the test starts its session.
    sql->execute("INSERT INTO courses (id, name, folder) VALUES (1, 'Bio', ?1)", fs::canonical(course).string());
    sql->execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'essay', 'essay')");
  }
  //! `path` with a NUL and more after it, so a reader that stops at the NUL reaches `path`.
  static std::string cut(const fs::path& path) { return path.string() + "\0/../elsewhere"s; }
  // For commands that answer with a bare string under "err"; link_code_folder is compared through
  // error() instead, which also takes a code.
  static json text_error(const std::string& message) { return {{"err", message}}; }

  // Must stay the first of these members: the paths below are initialised in declaration order
  // from home.root().
  TempHome home;
  fs::path course = home.root() / "Biology";
  fs::path picked = home.root() / "picked";
  fs::path base = home.root() / "Classes";
};

// One session takes the whole table in turn, so a refused command must also leave the session able
// to answer the next.
TEST_F(NulPathCommandsTest, AreRefusedAsPathsThatCannotBeOpened) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const std::string file = (picked / "notes.txt").string();
  const std::string nul_file = file + "\0.txt"s;
  // The s suffix makes this a string of one NUL character. A plain literal would end at the NUL
  // and send an empty path.
  const json lone_nul = "\0"s;
  // new_class answers a bad `base` as a folder that doesn't exist, but a bad `folder` as one it
  // can't open.
  const std::string missing_base =
      "The folder for your classes doesn't exist. Pick another in Settings \u203a Files.";
  expect_answers(
      session,
      {
          {call("link_code_folder", {{"assignmentId", 1}, {"path", cut(picked)}}),
           error("bad_request", "Can't open " + cut(picked))},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", lone_nul}}),
           error("bad_request", "Can't open \0"s)},
          {call("import_course", {{"folder", cut(picked)}}), text_error("Can't open " + cut(picked))},
          {call("import_course", {{"folder", lone_nul}}), text_error("Can't open \0"s)},
          {call("new_class", {{"name", "Chemistry"}, {"folder", cut(picked)}}),
           text_error("Can't open that folder.")},
          {call("new_class", {{"name", "Chemistry"}, {"base", cut(base)}}), text_error(missing_base)},
          {call("add_course_files", {{"courseId", 1}, {"paths", {nul_file}}}),
           text_error("Can't find " + nul_file)},
          {call("add_assignment_files", {{"courseId", 1}, {"newFolder", "lab"}, {"paths", {nul_file}}}),
           text_error("Can't find " + nul_file)},
          {call("add_assignment_files", {{"courseId", 1}, {"assignmentId", 1}, {"paths", {file, nul_file}}}),
           text_error("Can't find " + nul_file)},
          {call("read_photo", {{"path", (picked / "shot.png").string() + "\0.png"s}}),
           text_error("Can't open shot.png\0.png: No such file or directory"s)},
      });

  // A path that cannot be opened gives nothing among the others.
  for (const char* command : {"inspect_paths", "peek_files"}) {
    // The good file is asked for alone first, and that answer is the yardstick: the mixed list
    // puts it third of four, and the result must be the same single entry.
    auto expected = session.answer(session.send(call(command, {{"paths", {file}}})));
    auto answered =
        session.answer(session.send(call(command, {{"paths", {nul_file, cut(picked), file, lone_nul}}})));
    ASSERT_TRUE(expected && answered);
    EXPECT_EQ((*expected)["ok"].size(), 1u) << command;
    EXPECT_EQ((*answered)["ok"], (*expected)["ok"]) << command;
  }

  // Nothing was linked, made or copied.
  expect_answers(session, {{call("code_folder", {{"assignmentId", 1}}), ok(nullptr)}});
  // Only the course inserted by the fixture may be listed; a second would come from import_course
  // or new_class.
  const int courses = session.send(call("list_courses", json::object()));
  ASSERT_EQ(session.answer(courses).value()["ok"].size(), 1u);
  expect_answers(session, {{call("list_files", {{"courseId", 1}}), ok(json::array())}});
  EXPECT_EQ(session.finish(), 0);
  // Each path is what one refused call would have made. essay/notes.txt matters most: that call
  // also named a good file, so one bad path must stop the whole list before anything is copied.
  EXPECT_FALSE(fs::exists(course / "lab"));
  EXPECT_FALSE(fs::exists(base / "Chemistry"));
  EXPECT_FALSE(fs::exists(course / "essay" / "notes.txt"));
  EXPECT_FALSE(fs::exists(course / "notes.txt"));
}

}  // namespace
}  // namespace ardel::testing
