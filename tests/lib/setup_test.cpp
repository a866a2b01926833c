/*
 * Runs the application's setup hook against a temporary home and checks what it leaves behind:
 * folders passed to a recording host, a state holding the open database, or an error and no state.
 * Each test makes its TempHome first, because the data folder that setup uses lies under it. The
 * host and the application over the shared command table come next, and then the hook runs once.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "lib/lib.hpp"
#include "lib_fixture.hpp"
#include "support/db_fixture.hpp"
#include "support/temp_home.hpp"
#include "test_table.hpp"

namespace ardel::testing {
namespace {

TEST(SetupStep, AllowsEveryCourseFolderOldestFirstAndBuildsTheState) {
  TempHome home;
  {
    // The inner scope ends the guard and then the database, so the seeding handle is gone before
    // setup opens the same data.
    db::Database database = open_fresh(home);
    auto guard = database.lock();
    // Inserted as 20, 10, 30, so insertion order and created_at order differ and the expected list
    // can only come from sorting.
    guard->execute("INSERT INTO courses (name, folder, created_at) VALUES ('B', '/courses/b', 20)");
    guard->execute("INSERT INTO courses (name, folder, created_at) VALUES ('A', '/courses/a', 10)");
    guard->execute("INSERT INTO courses (name, folder, created_at) VALUES ('Gone', '/no/such/folder', 30)");
  }
  RecordingHost host;
  Application app(AppOptions{}, test_table());
  ASSERT_TRUE(app.setup_hook(host).has_value());
  // A folder missing from disk is still passed on, and does not make setup fail.
  EXPECT_EQ(host.allowed, (std::vector<std::string>{"/courses/a", "/courses/b", "/no/such/folder"}));
  ASSERT_NE(app.state(), nullptr);
  EXPECT_EQ(app.state()->db.lock()->query_value<int>("PRAGMA user_version"), db::kSchemaVersion);
}

TEST(SetupStep, NewDataFolderGetsANewDatabaseAndNothingIsAllowed) {
  TempHome home;
  RecordingHost host;
  Application app(AppOptions{}, test_table());
  ASSERT_TRUE(app.setup_hook(host).has_value());
  EXPECT_TRUE(std::filesystem::exists(home.data_dir() / "ardel.sqlite3"));
  EXPECT_TRUE(host.allowed.empty());
}

TEST(SetupStep, FailureLeavesNoStateAndCommandsSaySo) {
  TempHome home;
  // A file where the data folder should be: the folder cannot be made.
  std::ofstream(home.data_dir()) << "not a folder";
  RecordingHost host;
  Application app(AppOptions{}, test_table());
  const auto setup = app.setup_hook(host);
  ASSERT_FALSE(setup.has_value());
  EXPECT_FALSE(setup.error().empty());
  EXPECT_EQ(app.state(), nullptr);

  Answers answers;
  shell::Invocation known = answers.call("list_courses", "{}");
  // The return value tells whether the name is in the table, not whether the command succeeded: a
  // known command is claimed and answered with an error.
  EXPECT_TRUE(app.invoke_dispatch(known));
  EXPECT_EQ(answers.wait_for(1).at(0).answer,
            "err:\"state not managed for field `state` on command `list_courses`\"");
  shell::Invocation unknown = answers.call("nope", "{}");
  EXPECT_FALSE(app.invoke_dispatch(unknown));
}

}  // namespace
}  // namespace ardel::testing
