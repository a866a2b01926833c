// Opening the application database: the data folder, backups of old versions, the
// migration steps and every failure text of the setup step.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "db/db.hpp"
#include "db/schema.hpp"
#include "support/db_fixture.hpp"

namespace ardel::db {
namespace {

namespace fs = std::filesystem;

fs::path database_file(const testing::TempHome& home) { return home.data_dir() / kDatabaseFileName; }

// Each old version has a backup name of its own: version 5 gives ardel.sqlite3.v5.bak.
fs::path backup_file(const testing::TempHome& home, int version) {
  return home.data_dir() / ("ardel.sqlite3.v" + std::to_string(version) + ".bak");
}

// A database as an older program left it: the migration steps up to `version` only.
void build_database_at(const testing::TempHome& home, int version) {
  fs::create_directories(home.data_dir());
  Connection connection = Connection::open(database_file(home).string());
  connection.execute_batch("PRAGMA foreign_keys = ON;");
  // The steps are run directly, without the backup and other work of open_app_database. Passing
  // kSchemaVersion therefore gives a file with the current number that opening may still have to
  // complete.
  for (int step = 1; step <= version; ++step) run_migration_step(connection, step);
}

// Opens the file as a plain connection, so looking at a backup does not migrate it.
int version_of(const fs::path& file) {
  return Connection::open(file.string()).query_value<int>("PRAGMA user_version");
}

// Reads in binary mode so that whole files can be compared byte for byte.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OpenAppDatabase, DataFolderFollowsXdgDataHomeThenHome) {
  testing::TempHome home;
  EXPECT_EQ(app_data_folder().value(), home.data_dir());
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(app_data_folder().value(), home.home() / ".local/share/app.ardel.study");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(app_data_folder().value(), home.home() / ".local/share/app.ardel.study");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no place to derive the folder from, and the call gives an
  // error instead of a guess.
  EXPECT_EQ(app_data_folder().error(), "unknown path");
}

TEST(OpenAppDatabase, NewFolderGetsADatabaseWithoutBackup) {
  testing::TempHome home;
  // Takes away the parent folders too, so opening has to create the whole chain.
  fs::remove_all(home.home() / ".local");
  Database database = testing::open_fresh(home);
  EXPECT_EQ(database.lock()->query_value<int>("PRAGMA user_version"), kSchemaVersion);
  // The search covers the whole name, so a leftover ending in .bak.partial would be caught as
  // well.
  for (const auto& entry : fs::directory_iterator(home.data_dir()))
    EXPECT_EQ(entry.path().filename().string().find(".bak"), std::string::npos) << entry.path();
}

class OldVersion : public ::testing::TestWithParam<int> {};

TEST_P(OldVersion, IsBackedUpOnceThenMigrated) {
  const int version = GetParam();
  testing::TempHome home;
  build_database_at(home, version);
  {
    // The inner scope closes the database before its backup is looked at.
    Database database = testing::open_fresh(home);
    EXPECT_EQ(database.lock()->query_value<int>("PRAGMA user_version"), kSchemaVersion);
  }
  ASSERT_TRUE(fs::exists(backup_file(home, version)));
  // The backup still has the old number, which shows it was copied before the first step ran.
  EXPECT_EQ(version_of(backup_file(home, version)), version);
  // Opening again at the current version writes no further backup.
  testing::open_fresh(home);
  int backups = 0;
  // Only names that end in .bak count; a partial copy has the extension .partial.
  for (const auto& entry : fs::directory_iterator(home.data_dir()))
    backups += entry.path().extension() == ".bak" ? 1 : 0;
  EXPECT_EQ(backups, 1);
}

// Range leaves out its end, so this runs from version 1 up to the one before kSchemaVersion, and a
// new schema version adds its case without a change here.
INSTANTIATE_TEST_SUITE_P(EveryOldVersion, OldVersion, ::testing::Range(1, kSchemaVersion));

TEST(OpenAppDatabase, ExistingBackupIsNeverOverwritten) {
  testing::TempHome home;
  build_database_at(home, 5);
  fs::create_directories(home.data_dir());
  // The text is no database at all, yet it must survive: an existing file under the backup name is
  // enough to leave it alone.
  std::ofstream(backup_file(home, 5)) << "an older copy";
  testing::open_fresh(home);
  EXPECT_EQ(bytes_of(backup_file(home, 5)), "an older copy");
}

TEST(OpenAppDatabase, LeftoverPartialBackupIsDiscardedAndMadeAgain) {
  testing::TempHome home;
  build_database_at(home, 4);
  fs::path partial = backup_file(home, 4);
  // For a path, += appends to the name, where / would have made a folder.
  partial += ".partial";
  std::ofstream(partial) << "SQLite format 3";  // what a copy killed early leaves
  testing::open_fresh(home);
  EXPECT_FALSE(fs::exists(partial));
  ASSERT_TRUE(fs::exists(backup_file(home, 4)));
  EXPECT_EQ(version_of(backup_file(home, 4)), 4);
  // The version alone could be read from the start of the file; the integrity check goes through
  // the rest of the copy.
  EXPECT_EQ(Connection::open(backup_file(home, 4).string()).query_value<std::string>("PRAGMA integrity_check"),
            "ok");
}

TEST(OpenAppDatabase, CurrentVersionIsLeftAsItIs) {
  testing::TempHome home;
  // The returned database is a temporary and closes at the end of this statement, so the next call
  // opens an existing, current file.
  testing::open_fresh(home);
  Database database = testing::open_fresh(home);
  EXPECT_EQ(database.lock()->query_value<int>("PRAGMA user_version"), kSchemaVersion);
  EXPECT_FALSE(fs::exists(backup_file(home, kSchemaVersion)));
}

TEST(OpenAppDatabase, CurrentVersionWithoutTheBoardIndexGainsItKeepingRows) {
  testing::TempHome home;
  // The file already has the current number, so no migration step is due. The index has to be
  // there after opening all the same, with no change of version and no backup.
  build_database_at(home, kSchemaVersion);
  Connection::open(database_file(home).string())
      .execute_batch(
          "INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio');"
          "INSERT INTO sessions (course_id) VALUES (1);"
          "INSERT INTO board_items (key, session_id, position, blocks, move) VALUES ('s1-0', 1, 0, '[]', '{}');");
  Database database = testing::open_fresh(home);
  auto db = database.lock();
  EXPECT_EQ(db->query_value<int>("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM sqlite_master WHERE name = 'board_items_session'"), 1);
  EXPECT_EQ(db->query_value<std::string>("SELECT key FROM board_items WHERE session_id = 1"), "s1-0");
  EXPECT_FALSE(fs::exists(backup_file(home, kSchemaVersion)));
}

std::vector<std::string> index_names(Connection& connection) {
  // Names starting with sqlite_ are the indexes SQLite makes itself for unique and primary keys.
  // Sorting lets the lists of two databases be compared directly.
  Statement names = connection.prepare(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  std::vector<std::string> found;
  while (names.step()) found.push_back(names.get<std::string>(0));
  return found;
}

// A database as version 14 wrote it, with rows in it: the step that adds the lookup indexes
// gives it every index a new database has, and every row stays as it was.
TEST(OpenAppDatabase, VersionFourteenGainsTheLookupIndexesKeepingItsRows) {
  testing::TempHome fresh_home;
  // The expected names come from a new database and are not written out here, so the comparison
  // follows the schema when an index is added.
  const std::vector<std::string> fresh = index_names(*testing::open_fresh(fresh_home).lock());
  testing::TempHome home;
  build_database_at(home, 14);
  // The two board items differ in their move: one is JSON with milestone 7, the other is no JSON.
  // The second matters because an index over an expression is computed for the existing rows too,
  // and must not fail on it.
  constexpr std::string_view kRows = R"(
    INSERT INTO courses (id, name, folder) VALUES (1, 'Biology', '/c/bio');
    INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'Lab', 'Lab');
    INSERT INTO milestones (id, assignment_id, position, title) VALUES (7, 1, 0, 'Plan');
    INSERT INTO sessions (id, course_id, assignment_id, track) VALUES (1, 1, 1, 'assignment');
    INSERT INTO board_items (key, session_id, position, blocks, move)
      VALUES ('s1-0', 1, 0, '[]', '{"action":"explain","milestoneId":7}'), ('s1-1', 1, 1, '[]', 'not json');
    INSERT INTO cards (id, course_id, concept, front, back, due_at) VALUES ('c1', 1, 'cells', 'f', 'b', 5);
    INSERT INTO work_notes (assignment_id, rel_path, line, text) VALUES (1, 'main.py', 1, 'note');
    INSERT INTO text_cache VALUES (1, 'Lab/a.txt', 0, 'ok', 'text', NULL);
  )";
  Connection::open(database_file(home).string()).execute_batch(kRows);
  Database database = testing::open_fresh(home);
  auto db = database.lock();
  EXPECT_EQ(db->query_value<int>("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(index_names(*db), fresh);
  EXPECT_EQ(db->query_value<std::string>("SELECT group_concat(key || '=' || move, ' ') FROM board_items"),
            "s1-0={\"action\":\"explain\",\"milestoneId\":7} s1-1=not json");
  // json_extract raises an error on malformed text, so the CASE asks json_valid first. For s1-1 it
  // gives NULL, which does not equal 7, and s1-0 is the one row found.
  EXPECT_EQ(db->query_value<std::string>(
                "SELECT key FROM board_items"
                " WHERE (CASE WHEN json_valid(move) THEN json_extract(move, '$.milestoneId') END) = 7"),
            "s1-0");
  // SQLite uses an index on an expression only where the query writes that same expression, so
  // this text and the one in the schema must change together.
  Statement plan = db->prepare(
      "EXPLAIN QUERY PLAN SELECT 1 FROM board_items"
      " WHERE (CASE WHEN json_valid(move) THEN json_extract(move, '$.milestoneId') END) = 7");
  ASSERT_TRUE(plan.step());
  // Column 3 of a query plan is its description. SEARCH with the index name means a lookup; a SCAN
  // would mean reading the table through.
  EXPECT_EQ(plan.get<std::string>(3), "SEARCH board_items USING INDEX board_items_milestone (<expr>=?)");
  // The id "c1" joined with the due time 5.
  EXPECT_EQ(db->query_value<std::string>("SELECT id || due_at FROM cards"), "c15");
  EXPECT_EQ(db->query_value<std::string>("SELECT text FROM work_notes WHERE assignment_id = 1"), "note");
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM text_cache"), 0);  // read again by today's readers
  EXPECT_EQ(db->query_value<std::string>("PRAGMA integrity_check"), "ok");
  EXPECT_TRUE(fs::exists(backup_file(home, 14)));
}

TEST(OpenAppDatabase, NewerVersionIsRefusedAndLeftUntouched) {
  testing::TempHome home;
  build_database_at(home, kSchemaVersion);
  // The number has to stay above kSchemaVersion, or the file would no longer be a newer one.
  Connection::open(database_file(home).string()).execute_batch("PRAGMA user_version = 20;");
  const std::string before = bytes_of(database_file(home));
  auto opened = open_app_database(home.data_dir());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), kNewerDatabaseMessage);
  // Comparing the bytes also catches a write that would leave the version number alone.
  EXPECT_EQ(bytes_of(database_file(home)), before);
  EXPECT_FALSE(fs::exists(backup_file(home, 20)));
}

TEST(OpenAppDatabase, StepTwelveMovesOldDirectorAndReflectionModels) {
  testing::TempHome home;
  // Stops at 11, so that step 12 is the next to run on the rows changed below.
  build_database_at(home, 11);
  {
    Connection connection = Connection::open(database_file(home).string());
    // Gives every route the same model and effort, so any difference afterwards comes from the
    // migration.
    connection.execute("UPDATE routes SET model = 'claude-sonnet-5-5', effort = 'high'");
  }
  Database database = testing::open_fresh(home);
  Statement routes = database.lock()->prepare("SELECT route, model, effort FROM routes ORDER BY route");
  std::vector<std::string> found;
  while (routes.step())
    found.push_back(routes.get<std::string>(0) + " " + routes.get<std::string>(1) + " " +
                    routes.get<std::string>(2));
  // Director and reflection move to the other model and get an effort of their own, medium and
  // low, in place of high. The remaining three keep both values.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "director claude-haiku-5-5 medium",
                       "generator claude-sonnet-5-5 high",
                       "judge claude-sonnet-5-5 high",
                       "reader claude-sonnet-5-5 high",
                       "reflection claude-haiku-5-5 low",
                   }));
}

TEST(OpenAppDatabase, StepThreeDerivesTheReaderFromTheDirector) {
  testing::TempHome home;
  build_database_at(home, 2);
  {
    Connection connection = Connection::open(database_file(home).string());
    connection.execute("INSERT INTO providers VALUES ('local', 'openai', 'local', 'Local', 'http://localhost')");
    // Both values differ from what a new database would hold, so finding them on the reader shows
    // they were copied from the director's row. The effort is not copied but set to low.
    connection.execute("UPDATE routes SET provider_id = 'local', model = 'big-model' WHERE route = 'director'");
  }
  Database database = testing::open_fresh(home);
  Statement reader =
      database.lock()->prepare("SELECT provider_id, model, effort FROM routes WHERE route = 'reader'");
  // Moves the statement onto its row; the columns cannot be read before that.
  reader.expect_row();
  EXPECT_EQ(reader.get<std::string>(0), "local");
  EXPECT_EQ(reader.get<std::string>(1), "big-model");
  EXPECT_EQ(reader.get<std::string>(2), "low");
}

TEST(OpenAppDatabase, FailingStepKeepsThePreviousVersionAndLeavesNothingBehind) {
  testing::TempHome home;
  build_database_at(home, 2);
  {
    // Step 3 creates course_meta, units and more before it meets this table.
    Connection connection = Connection::open(database_file(home).string());
    connection.execute_batch("CREATE TABLE lessons (id TEXT);");
  }
  auto opened = open_app_database(home.data_dir());
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("table lessons already exists"), std::string::npos) << opened.error();
  // A plain connection shows the file as the failure left it; open_app_database would try the step
  // again.
  Connection connection = Connection::open(database_file(home).string());
  EXPECT_EQ(connection.query_value<int>("PRAGMA user_version"), 2);
  // Both tables were made before the step failed, so their absence shows that a step is undone as
  // a whole.
  EXPECT_EQ(
      connection.query_value<int>("SELECT count(*) FROM sqlite_master WHERE name IN ('course_meta', 'units')"), 0);
  // Five is the column count of assignments at version 2; columns added by the failed step would
  // raise it.
  EXPECT_EQ(connection.query_value<int>("SELECT count(*) FROM pragma_table_info('assignments')"), 5);
  EXPECT_TRUE(fs::exists(backup_file(home, 2)));
}

TEST(OpenAppDatabase, OlderFilesAndMilestonesTablesGainAutoincrementKeepingRows) {
  testing::TempHome home;
  // The version is already current, so the two tables must be rebuilt because of their form and
  // not because of a number.
  build_database_at(home, kSchemaVersion);
  {
    // As an older program made them: the same tables without AUTOINCREMENT.
    Connection connection = Connection::open(database_file(home).string());
    // Foreign keys are off while tables that take part in them are dropped and made again.
    // Emptying sqlite_sequence removes the record of used ids that AUTOINCREMENT relies on. The
    // rows get the ids 7 and 4 so that a rebuild that numbers them anew would show.
    connection.execute_batch(R"(
      PRAGMA foreign_keys = OFF;
      DROP TABLE files; DROP TABLE milestones; DELETE FROM sqlite_sequence;
      CREATE TABLE files (id INTEGER PRIMARY KEY, course_id INTEGER NOT NULL REFERENCES courses(id)
        ON DELETE CASCADE, assignment_id INTEGER REFERENCES assignments(id) ON DELETE SET NULL,
        rel_path TEXT NOT NULL, name TEXT NOT NULL, ext TEXT NOT NULL, kind TEXT NOT NULL,
        size INTEGER NOT NULL, modified INTEGER NOT NULL, is_syllabus INTEGER NOT NULL DEFAULT 0,
        UNIQUE (course_id, rel_path));
      CREATE TABLE milestones (id INTEGER PRIMARY KEY, assignment_id INTEGER NOT NULL
        REFERENCES assignments(id) ON DELETE CASCADE, position INTEGER NOT NULL, title TEXT NOT NULL,
        detail TEXT NOT NULL DEFAULT '', done_when TEXT NOT NULL DEFAULT '',
        kind TEXT NOT NULL DEFAULT 'build', concepts TEXT NOT NULL DEFAULT '[]',
        status TEXT NOT NULL DEFAULT 'todo', done_at INTEGER);
      CREATE INDEX milestones_assignment ON milestones(assignment_id, position);
      PRAGMA foreign_keys = ON;
      INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio');
      INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab', 'Lab');
      INSERT INTO files (id, course_id, assignment_id, rel_path, name, ext, kind, size, modified)
        VALUES (7, 1, 1, 'Lab/a.pdf', 'a.pdf', 'pdf', 'pdf', 10, 5);
      INSERT INTO milestones (id, assignment_id, position, title) VALUES (4, 1, 0, 'Plan');
    )");
  }
  Database database = testing::open_fresh(home);
  auto db = database.lock();
  EXPECT_EQ(db->query_value<std::string>("SELECT rel_path FROM files WHERE id = 7"), "Lab/a.pdf");
  EXPECT_EQ(db->query_value<std::string>("SELECT title FROM milestones WHERE id = 4"), "Plan");
  // The setting belongs to the connection, so a rebuild that switches it off has to switch it on
  // again.
  EXPECT_EQ(db->query_value<int>("PRAGMA foreign_keys"), 1);
  // Dropping a table drops its indexes, so the rebuild must create this one again.
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM sqlite_master WHERE name = 'milestones_assignment'"), 1);
  db->execute("DELETE FROM milestones");
  db->execute("INSERT INTO milestones (assignment_id, position, title) VALUES (1, 0, 'Again')");
  // A plain INTEGER PRIMARY KEY would start again at 1 in the emptied table. AUTOINCREMENT goes
  // above the highest id used, here 4, which works only if the rebuild carried that number over.
  EXPECT_GT(db->last_insert_rowid(), 4);
  db->execute("DELETE FROM assignments");  // foreign keys still act on the rebuilt table
  // The file row outlives its assignment with an empty reference, as ON DELETE SET NULL demands.
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM files WHERE assignment_id IS NULL"), 1);
}

// One way for opening to fail: arrange spoils the home before the call, and expected builds the
// message from the same home, since some messages contain its path. The name becomes part of the
// test's name, so it must be unique and made of letters and digits.
struct FailureCase {
  std::string name;
  std::function<void(const testing::TempHome&)> arrange;
  std::function<std::string(const testing::TempHome&)> expected;
};

class OpenFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenFailure, GivesItsText) {
  testing::TempHome home;
  GetParam().arrange(home);
  auto opened = open_app_database(home.data_dir());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), GetParam().expected(home));
}

INSTANTIATE_TEST_SUITE_P(
    SetupStep, OpenFailure,
    ::testing::Values(
        FailureCase{"FolderCannotBeCreated",
                    [](const testing::TempHome& home) {
                      // The folder has to be removed first, as a file cannot be written over it.
                      fs::remove_all(home.home() / ".local/share");
                      std::ofstream(home.home() / ".local/share") << "a file where a folder should be";
                    },
                    [](const testing::TempHome&) { return std::string("Not a directory"); }},
        FailureCase{"FileCannotBeOpened",
                    [](const testing::TempHome& home) { fs::create_directories(database_file(home)); },
                    [](const testing::TempHome& home) {
                      // A folder stands where the file should be, which SQLite cannot open.
                      return "unable to open database file: " + database_file(home).string();
                    }},
        FailureCase{"FileIsNotADatabase",
                    [](const testing::TempHome& home) {
                      fs::create_directories(home.data_dir());
                      // Long enough to be read as a first page, but without the header that marks
                      // a SQLite file.
                      std::ofstream(database_file(home)) << std::string(4096, 'x');
                    },
                    [](const testing::TempHome&) { return std::string("file is not a database"); }},
        FailureCase{"NegativeVersion",
                    [](const testing::TempHome& home) {
                      // Starts from a real database, so the version number is the one thing wrong
                      // with it.
                      build_database_at(home, 3);
                      Connection::open(database_file(home).string()).execute_batch("PRAGMA user_version = -4;");
                    },
                    [](const testing::TempHome&) { return std::string("Integer -4 out of range at index 0"); }},
        FailureCase{"BackupCannotBeWritten",
                    [](const testing::TempHome& home) {
                      // Version 4 is old enough to need a backup, which brings the opening to the
                      // point that fails.
                      build_database_at(home, 4);
                      // A folder that cannot be cleared stands where the backup is written first.
                      fs::create_directories(backup_file(home, 4).string() + ".partial/kept");
                    },
                    [](const testing::TempHome& home) {
                      // The message names the partial file and not the final backup, because the
                      // copy is written there first.
                      return "unable to open database: " + backup_file(home, 4).string() + ".partial";
                    }}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(OpenAppDatabase, PathThatIsNotUtf8IsRefused) {
  testing::TempHome home;
  // The byte ff does not occur in UTF-8 text, though a Linux file name may contain it.
  const fs::path folder = home.root() / "bad\xff";
  auto opened = open_app_database(folder);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Invalid path: " + (folder / kDatabaseFileName).string());
}

TEST(CourseFolders, AreListedOldestCourseFirst) {
  testing::TempHome home;
  Database database = testing::open_fresh(home);
  auto db = database.lock();
  EXPECT_TRUE(course_folders(*db).empty());
  // B goes in before A but has the later time, so the result cannot be the order of insertion. C
  // shares the time 20 with B and comes after it, as it was added later.
  db->execute("INSERT INTO courses (name, folder, created_at) VALUES ('B', '/c/b', 20), ('A', '/c/a', 10)");
  db->execute("INSERT INTO courses (name, folder, created_at) VALUES ('C', '/c/c', 20)");
  EXPECT_EQ(course_folders(*db), (std::vector<std::string>{"/c/a", "/c/b", "/c/c"}));
}

}  // namespace
}  // namespace ardel::db
