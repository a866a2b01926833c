// The SQLite wrapper: binding by type, reading by storage class, its error texts and the
// transaction guard.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <limits>

#include "db/db.hpp"

namespace ardel::db {
namespace {

// Checks a database wrapper against real SQLite: tests that need a database open their own
// in-memory one, so nothing carries over between them. Two parameterised suites hold tables of
// small functions that one shared body runs, either reading back what a bound value became or
// comparing the text of the error thrown. The plain tests cover reading, result codes, row counts
// and the conversion to command errors. The last ones follow lifetimes: a transaction guard that
// must leave the connection in autocommit however its scope ends, and a lock guard that must be
// held across a read and its write, and released on the thread that took it.
Connection memory() { return Connection::open(":memory:"); }

// The call is kept as a function because bind_all takes a different C++ type in nearly every case,
// and std::function hides that type from the shared test body.
struct BindCase {
  std::string name;
  std::function<void(Statement&)> bind;
  std::string type;    // SQLite's typeof() of the bound value
  std::string quoted;  // SQLite's quote() of it
};

// The cases run under the name EveryType/Binding, apart from the plain TEST(Binding, ...) below,
// which does not use this fixture.
class Binding : public ::testing::TestWithParam<BindCase> {};

TEST_P(Binding, StoresTheValueWithItsStorageClass) {
  Connection connection = memory();
  // Both columns name ?1, so one bound value feeds both and a single argument is enough.
  Statement statement = connection.prepare("SELECT typeof(?1), quote(?1)");
  GetParam().bind(statement);
  // The columns can be read only once the statement stands on a row.
  statement.expect_row();
  EXPECT_EQ(statement.get<std::string>(0), GetParam().type);
  EXPECT_EQ(statement.get<std::string>(1), GetParam().quoted);
}

// The rows sit on the edges. Int64Max is 2^63 - 1, the largest integer SQLite stores. quote()
// doubles the apostrophe of "it's", and ends text at its first NUL, so the three bytes of
// StringWithNul show as 'a'. EmptyBlobIsNotNull matters because SQLite binds NULL when handed a
// null blob pointer, which an empty vector may give. The names become part of the test names, so
// they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryType, Binding,
    ::testing::Values(
        BindCase{"Int64Max", [](Statement& s) { s.bind_all(std::numeric_limits<std::int64_t>::max()); }, "integer",
                 "9223372036854775807"},
        BindCase{"NegativeInt", [](Statement& s) { s.bind_all(-42); }, "integer", "-42"},
        BindCase{"UnsignedInRange", [](Statement& s) { s.bind_all(std::uint64_t{7}); }, "integer", "7"},
        BindCase{"True", [](Statement& s) { s.bind_all(true); }, "integer", "1"},
        BindCase{"False", [](Statement& s) { s.bind_all(false); }, "integer", "0"},
        BindCase{"Real", [](Statement& s) { s.bind_all(2.5); }, "real", "2.5"},
        BindCase{"Literal", [](Statement& s) { s.bind_all("it's"); }, "text", "'it''s'"},
        BindCase{"StringWithNul", [](Statement& s) { s.bind_all(std::string("a\0b", 3)); }, "text", "'a'"},
        BindCase{"EmptyText", [](Statement& s) { s.bind_all(std::string()); }, "text", "''"},
        BindCase{"Blob",
                 [](Statement& s) {
                   // The leading zero byte shows that a blob is bound by its length and not as a C
                   // string.
                   s.bind_all(Blob{0x00, 0x7f, 0xff});
                 },
                 "blob", "X'007FFF'"},
        BindCase{"EmptyBlobIsNotNull", [](Statement& s) { s.bind_all(Blob{}); }, "blob", "X''"},
        BindCase{"Null", [](Statement& s) { s.bind_all(nullptr); }, "null", "NULL"},
        BindCase{"Nullopt", [](Statement& s) { s.bind_all(std::nullopt); }, "null", "NULL"},
        BindCase{"OptionalWithValue", [](Statement& s) { s.bind_all(std::optional<double>(0.5)); }, "real", "0.5"},
        BindCase{"OptionalEmpty", [](Statement& s) { s.bind_all(std::optional<std::string>()); }, "null", "NULL"}),
    [](const ::testing::TestParamInfo<BindCase>& param) { return param.param.name; });

// What follows the first semicolon is no second statement here, unlike in the
// SecondStatementIsNotSkippedSilently case below.
TEST(Preparing, AllowsTrailingBlanksAndComments) {
  Connection connection = memory();
  EXPECT_EQ(connection.query_value<int>("SELECT 1;  -- one\n"), 1);
}

// Arguments go by parameter number, not by place in the text: "b" is ?1 and "a" is ?2, so ?2 || ?1
// || ?2 gives "aba".
TEST(Binding, NumberedParametersMayRepeatAndComeInAnyOrder) {
  Connection connection = memory();
  Statement statement = connection.prepare("SELECT ?2 || ?1 || ?2");
  statement.bind_all("b", "a");
  statement.expect_row();
  EXPECT_EQ(statement.get<std::string>(0), "aba");
}

// run returns nothing, since a case is judged by the error it throws and not by a value.
struct FailureCase {
  std::string name;
  std::function<void(Connection&)> run;
  std::string message;
};

class ErrorText : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ErrorText, IsWordedAsTheDatabaseLayerWordsIt) {
  Connection connection = memory();
  // The one row serves several cases: its name 'x' is what the Unique case collides with, and its
  // NULL n is what NullReadAsInteger reads.
  connection.execute_batch("CREATE TABLE t (name TEXT UNIQUE, n INTEGER); INSERT INTO t VALUES ('x', NULL);");
  try {
    GetParam().run(connection);
    // FAIL records the failure and returns, so a case that throws nothing cannot pass unnoticed.
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Makes a case that reads the first column as T and drops the value, as only the error counts. The
// closure copies sql because it runs long after this function has returned.
template <class T>
std::function<void(Connection&)> read_as(std::string sql) {
  return [sql](Connection& c) { c.query_value<T>(sql); };
}

// Columns and offsets count from 0. In "SELECT nope FROM t" the unknown name starts after seven
// characters, hence offset 7. A batch error quotes what is left after the last good statement,
// here " SELEC 2; SELECT 3;" with its leading blank, which gives the two spaces after "in" and
// offset 1. TooLargeForInt uses 2^40, which fits SQLite's 64-bit integer but not a 32-bit int, so
// the range check is made against the C++ type asked for.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, ErrorText,
    ::testing::Values(
        FailureCase{"NoRows", read_as<std::string>("SELECT name FROM t WHERE name = 'y'"),
                    "Query returned no rows"},
        FailureCase{"TextReadAsInteger", read_as<std::int64_t>("SELECT name AS v FROM t"),
                    "Invalid column type Text at index: 0, name: v"},
        FailureCase{"IntegerReadAsText", read_as<std::string>("SELECT 5 AS v"),
                    "Invalid column type Integer at index: 0, name: v"},
        FailureCase{"NullReadAsInteger", read_as<std::int64_t>("SELECT n FROM t"),
                    "Invalid column type Null at index: 0, name: n"},
        FailureCase{"RealReadAsInteger", read_as<int>("SELECT 1.5 AS v"),
                    "Invalid column type Real at index: 0, name: v"},
        FailureCase{"TooLargeForInt", read_as<int>("SELECT 1099511627776"),
                    "Integer 1099511627776 out of range at index 0"},
        FailureCase{"NegativeForUnsigned", read_as<std::uint32_t>("SELECT -1"),
                    "Integer -1 out of range at index 0"},
        FailureCase{"TooFewParameters", [](Connection& c) { c.execute("SELECT ?1, ?2", 1); },
                    "Wrong number of parameters passed to query. Got 1, needed 2"},
        FailureCase{"TooManyParameters", [](Connection& c) { c.execute("SELECT 1", 1); },
                    "Wrong number of parameters passed to query. Got 1, needed 0"},
        FailureCase{"UnsignedTooLargeToBind",
                    [](Connection& c) { c.execute("SELECT ?1", std::numeric_limits<std::uint64_t>::max()); },
                    "Integer 18446744073709551615 is too large for parameter ?1"},
        FailureCase{"Unique", [](Connection& c) { c.execute("INSERT INTO t VALUES ('x', 1)"); },
                    "UNIQUE constraint failed: t.name"},
        FailureCase{"CompileErrorNamesStatementAndOffset", [](Connection& c) { c.prepare("SELECT nope FROM t"); },
                    "no such column: nope in SELECT nope FROM t at offset 7"},
        FailureCase{"CompileErrorWithoutPosition", [](Connection& c) { c.prepare("SELECT name FROM"); },
                    "incomplete input"},
        FailureCase{"SecondStatementIsNotSkippedSilently",
                    [](Connection& c) { c.execute("UPDATE t SET n = 1; DELETE FROM t"); },
                    "Multiple statements provided"},
        FailureCase{"BatchNamesTheRestOfTheBatch",
                    [](Connection& c) { c.execute_batch("SELECT 1; SELEC 2; SELECT 3;"); },
                    "near \"SELEC\": syntax error in  SELEC 2; SELECT 3; at offset 1"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

TEST(Reading, TakesEachStorageClassItsTypeAllows) {
  Connection connection = memory();
  Statement row = connection.prepare("SELECT 3, 2.5, 'text', x'01ff', NULL, 0");
  row.expect_row();
  EXPECT_EQ(row.column_count(), 6);
  EXPECT_EQ(row.column_type(3), StorageClass::Blob);
  EXPECT_EQ(row.get<double>(0), 3.0);  // an integer reads as a real
  EXPECT_EQ(row.get<double>(1), 2.5);
  EXPECT_EQ(row.get<std::string>(2), "text");
  EXPECT_EQ(row.get<Blob>(3), (Blob{0x01, 0xff}));
  // Only an optional takes NULL; the same column read as a plain integer is the NullReadAsInteger
  // error above.
  EXPECT_EQ(row.get<std::optional<std::int64_t>>(4), std::nullopt);
  EXPECT_EQ(row.get<std::optional<std::int64_t>>(0), 3);
  EXPECT_FALSE(row.get<bool>(5));
  // The query has a single row, so the next step reports the end by returning false.
  EXPECT_FALSE(row.step());
}

TEST(Errors, CarryTheExtendedResultCode) {
  Connection connection = memory();
  connection.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL);");
  try {
    connection.execute("INSERT INTO t (name) VALUES (NULL)");
    FAIL() << "no error";
  } catch (const Error& error) {
    // The extended code tells which constraint failed; the primary code would be SQLITE_CONSTRAINT
    // for all of them.
    EXPECT_EQ(error.code(), SQLITE_CONSTRAINT_NOTNULL);
    // Wrapped in a string because what() is a char pointer, and EXPECT_EQ on two pointers would
    // compare addresses.
    EXPECT_EQ(std::string(error.what()), "NOT NULL constraint failed: t.name");
    const AiError command_error = ai_error_from_sql(error);
    EXPECT_EQ(command_error, new_ai_error("server", "NOT NULL constraint failed: t.name"));
  }
}

// This error is built from its text alone, with no SQLite call behind it, and still becomes the
// same "server" kind.
TEST(Errors, NoRowsBecomesAServerError) {
  EXPECT_EQ(ai_error_from_sql(Error("Query returned no rows")), new_ai_error("server", "Query returned no rows"));
}

TEST(Connection, ReportsRowIdsChangesAndAutocommit) {
  Connection connection = memory();
  connection.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER);");
  // One argument fills all three rows, which get the ids 1, 2 and 3. The update below then reaches
  // ids 2 and 3, so it counts 2.
  EXPECT_EQ(connection.execute("INSERT INTO t (n) VALUES (?1), (?1), (?1)", 1), 3);
  EXPECT_EQ(connection.last_insert_rowid(), 3);
  EXPECT_EQ(connection.execute("UPDATE t SET n = 2 WHERE id > ?1", 1), 2);
  EXPECT_EQ(connection.changes(), 2);
  EXPECT_TRUE(connection.autocommit());
  // Declared after the connection, so it is destroyed first and still has an open connection to
  // roll back on.
  Transaction transaction(connection);
  EXPECT_FALSE(connection.autocommit());
}

class TransactionGuard : public ::testing::Test {
 protected:
  // connection_ is already open here, as member initialisers run before the constructor's body.
  TransactionGuard() { connection_.execute_batch("CREATE TABLE t (n INTEGER);"); }
  int rows() { return connection_.query_value<int>("SELECT count(*) FROM t"); }
  Connection connection_ = memory();
};

TEST_F(TransactionGuard, KeepsWhatWasCommitted) {
  Transaction transaction(connection_);
  connection_.execute("INSERT INTO t VALUES (1)");
  transaction.commit();
  EXPECT_EQ(rows(), 1);
  EXPECT_TRUE(connection_.autocommit());
}

TEST_F(TransactionGuard, RollsBackWhenLeftWithoutCommit) {
  // The guard lives inside the try block, so unwinding destroys it before the handler runs and the
  // checks below see the state it left.
  try {
    Transaction transaction(connection_);
    connection_.execute("INSERT INTO t VALUES (1)");
    // No such table exists, so this throws and the commit is not reached. Did it not throw, the
    // commit would keep the row and the count below would fail.
    connection_.execute("INSERT INTO missing VALUES (1)");
    transaction.commit();
  } catch (const Error&) {
  }
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(connection_.autocommit());
}

TEST_F(TransactionGuard, FailingCommitIsRolledBack) {
  connection_.execute_batch(R"(
    PRAGMA foreign_keys = ON;
    CREATE TABLE parent (id INTEGER PRIMARY KEY);
    CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);
  )");
  try {
    Transaction transaction(connection_);
    connection_.execute("INSERT INTO t VALUES (1)");
    // No parent 99 exists, yet this insert succeeds; the commit is what fails, and SQLite then
    // leaves the transaction open, so something must still roll it back.
    connection_.execute("INSERT INTO child VALUES (99)");
    transaction.commit();
    FAIL() << "commit succeeded";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "FOREIGN KEY constraint failed");
  }
  // The row in t broke no rule itself, so its absence shows that the whole transaction was undone.
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(connection_.autocommit());
}

TEST_F(TransactionGuard, ToleratesARollbackAlreadyDoneBySqlite) {
  {
    Transaction transaction(connection_);
    // SQLite reports an error for a ROLLBACK with no transaction open, so the guard's destructor
    // has to cope with finding none.
    connection_.execute_batch("ROLLBACK;");  // the transaction ended under the guard
  }
  EXPECT_TRUE(connection_.autocommit());
}

TEST(DatabaseLock, SerialisesUseAcrossThreads) {
  Database database(memory());
  database.lock()->execute_batch("CREATE TABLE counter (n INTEGER); INSERT INTO counter VALUES (0);");
  constexpr int kThreads = 4;
  constexpr int kIncrements = 50;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&database] {
      for (int i = 0; i < kIncrements; ++i) {
        // One guard covers both the read and the update. With a lock for each, two threads could
        // read the same n and one increment would be lost, leaving less than 4 * 50 = 200.
        auto db = database.lock();
        const int n = db->query_value<int>("SELECT n FROM counter");
        db->execute("UPDATE counter SET n = ?1", n + 1);
      }
    });
  }
  // The threads hold a reference to database, so they must end before it does, and before the
  // final count is read.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(database.lock()->query_value<int>("SELECT n FROM counter"), kThreads * kIncrements);
}

#ifndef NDEBUG
TEST(DatabaseLockDeathTest, GuardReleasedOnAnotherThreadStopsDebugBuilds) {
  // This style runs the death test in a freshly started process, which suits a body that starts
  // threads of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The expected text is matched against what the dying process writes to stderr, so it depends on
  // the name owner_ appearing in the assertion. NDEBUG removes assertions, hence the #ifndef
  // around the test.
  EXPECT_DEATH(
      {
        Database database(memory());
        auto guard = database.lock();
        // What a coroutine resumed on another worker would do with a guard it still holds.
        std::thread([moved = std::move(guard)]() mutable { auto released = std::move(moved); }).join();
      },
      "owner_");
}
#endif

}  // namespace
}  // namespace ardel::db
