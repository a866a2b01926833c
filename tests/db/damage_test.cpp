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

}  // namespace
}  // namespace ardel::db
