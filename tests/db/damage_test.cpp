// A damaged database file: found on first use or by the check at opening, it is written no
// more, a copy of it as it was is kept beside it, and failures say so in plain words.

#include <gtest/gtest.h>

#include "db/db.hpp"
#include "support/damaged_database.hpp"
#include "support/db_fixture.hpp"

namespace ardel::db {
namespace {

namespace fs = std::filesystem;

using testing::bytes_of;
using testing::damage_middle_page;

std::vector<fs::path> copies_beside(const fs::path& file) { return testing::damaged_copies_beside(file); }

void expect_damage_told(const Error& error, const fs::path& copy) {
  EXPECT_EQ(error.what(), damaged_database_message(copy));
  EXPECT_TRUE(std::string(error.what()).starts_with("Your Ardel data is damaged")) << error.what();
}

TEST(DamagedDatabase, TheFirstMalformedAnswerStopsWritingAndKeepsACopy) {
  testing::TempHome home;
  fs::create_directories(home.data_dir());
  const fs::path file = home.data_dir() / "plain.sqlite3";
  {
    Connection connection = Connection::open(file.string());
    connection.execute_batch("PRAGMA journal_mode = WAL;");
    testing::fill_with_rows(connection);
  }
  damage_middle_page(file);
  const std::string damaged_bytes = bytes_of(file);

  Connection connection = Connection::open(file.string());
  connection.stop_writing_when_damaged();
  EXPECT_EQ(connection.query_value<int>("SELECT count(*) FROM sqlite_schema"), 1) << "the first page still reads";
  try {
    connection.query_value<std::int64_t>("SELECT sum(length(body)) FROM filler");
    FAIL() << "a read over the damaged page succeeded";
  } catch (const Error& error) {
    auto copies = copies_beside(file);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(bytes_of(copies[0]), damaged_bytes);
    expect_damage_told(error, copies[0]);
  }
  EXPECT_TRUE(connection.damaged());
  // Writes that would not even touch the damaged page are refused, and told the same way.
  for (const char* write : {"INSERT INTO filler(body) VALUES ('more')", "CREATE TABLE other(x)"}) {
    try {
      connection.execute(write);
      ADD_FAILURE() << write << " went into the damaged file";
    } catch (const Error& error) {
      expect_damage_told(error, copies_beside(file).at(0));
    }
  }
  EXPECT_EQ(copies_beside(file).size(), 1u) << "one copy, of the file as it was first found";
  EXPECT_EQ(bytes_of(file), damaged_bytes);
}

TEST(DamagedDatabase, ASmallDamagedFileIsFoundWhenItOpensAndWrittenNoMore) {
  testing::TempHome home;
  {
    Database database = testing::open_fresh(home);
    testing::fill_with_rows(*database.lock());
  }
  const fs::path file = home.data_dir() / kDatabaseFileName;
  ASSERT_LT(fs::file_size(file), kQuickCheckBytes);
  damage_middle_page(file);
  const std::string damaged_bytes = bytes_of(file);

  auto opened = open_app_database(home.data_dir());
  ASSERT_TRUE(opened) << opened.error();
  auto guard = opened->lock();
  EXPECT_TRUE(guard->damaged());
  auto copies = copies_beside(file);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(bytes_of(copies[0]), damaged_bytes);
  try {
    guard->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/tmp/bio')");
    ADD_FAILURE() << "a write went into the damaged file";
  } catch (const Error& error) {
    expect_damage_told(error, copies[0]);
  }
  EXPECT_EQ(bytes_of(file), damaged_bytes);
}

// A damaged file found with writes still in its log: closing folds none of them into the
// file, so the file and the log stay as they were, and the next start finds the same copy.
TEST(DamagedDatabase, ClosingLeavesTheFileAndItsLogAsTheyWere) {
  testing::TempHome home;
  const fs::path folder = home.root() / "found";
  fs::create_directories(folder);
  const fs::path file = folder / kDatabaseFileName;
  const fs::path log = folder / (std::string(kDatabaseFileName) + "-wal");
  {
    Database database = testing::open_fresh(home);
    auto guard = database.lock();
    testing::fill_with_rows(*guard);
    guard->execute_batch("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint = 0;");
    guard->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/tmp/bio')");
    // Copied while the writes are in the log only, as a crash would leave them.
    fs::copy_file(home.data_dir() / kDatabaseFileName, file);
    fs::copy_file(home.data_dir() / (std::string(kDatabaseFileName) + "-wal"), log);
  }
  ASSERT_GT(fs::file_size(log), 0u);
  damage_middle_page(file);
  const std::string damaged_bytes = bytes_of(file);
  const std::string log_bytes = bytes_of(log);

  for (int start = 0; start < 2; ++start) {
    auto opened = open_app_database(folder);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_TRUE(opened->lock()->damaged());
  }
  // Compared as truths: the bytes of a file this size are no message to read.
  EXPECT_TRUE(bytes_of(file) == damaged_bytes) << "the log was folded into the file";
  EXPECT_TRUE(bytes_of(log) == log_bytes) << "the log changed";
  auto copies = copies_beside(file);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(bytes_of(copies[0]) == damaged_bytes);
  EXPECT_TRUE(bytes_of(fs::path(copies[0]) += "-wal") == log_bytes);
}

}  // namespace
}  // namespace ardel::db
