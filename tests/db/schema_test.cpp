// The shape of a freshly migrated database, read back through SQLite's own catalogue
// (PRAGMA table_info, foreign_key_list, index_list) and through the rows it holds.

#include <gtest/gtest.h>

#include <algorithm>

#include "db/db.hpp"
#include "support/db_fixture.hpp"

namespace ardel::db {
namespace {

// Expected shape of one table, written as the strings that columns_of, foreign_keys_of and
// indexes_of build from the live database, so a mismatch shows up as a readable text difference.
struct TableShape {
  std::string name;
  // Kept in declaration order, because this list is compared without sorting. A default is the SQL
  // text of the expression, so a string default keeps its quotes, as in DEFAULT 'other'.
  std::vector<std::string> columns;       // "name TYPE [NOT NULL] [DEFAULT x] [PKn]"
  std::vector<std::string> foreign_keys;  // "column -> table(column) ON DELETE action"
  // The origin letters are SQLite's own: c for an index made by CREATE INDEX, u for one behind a
  // UNIQUE constraint, pk for one behind a PRIMARY KEY. The name is given for c alone, since
  // SQLite makes up the names of the other two kinds.
  std::vector<std::string> indexes;       // "origin[ name](columns)", origin c/u/pk, <expr> for an expression
};

// Drives four of the tests: the table list, the shapes, the emptiness check after migration and
// the check after a course is deleted. A new table needs an entry here, and if it belongs to a
// course or assignment also a row in kOneOfEverything; otherwise the deletion test finds it empty
// without having tested its cascade. The order of the entries doesn't matter.
const std::vector<TableShape> kTables = {
    {"courses",
     {"id INTEGER PK1", "name TEXT NOT NULL", "code TEXT", "folder TEXT NOT NULL",
      "created_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {},
     {"u(folder)"}},
    {"assignments",
     {"id INTEGER PK1", "course_id INTEGER NOT NULL", "name TEXT NOT NULL", "folder TEXT NOT NULL",
      "due_at INTEGER", "summary TEXT", "questions TEXT NOT NULL DEFAULT '[]'", "due TEXT",
      "assessment_id INTEGER", "read_fp TEXT"},
     {"course_id -> courses(id) ON DELETE CASCADE", "assessment_id -> assessments(id) ON DELETE SET NULL"},
     {"u(course_id,folder)", "c assignments_assessment(assessment_id)"}},
    {"files",
     {"id INTEGER PK1", "course_id INTEGER NOT NULL", "assignment_id INTEGER", "rel_path TEXT NOT NULL",
      "name TEXT NOT NULL", "ext TEXT NOT NULL", "kind TEXT NOT NULL", "size INTEGER NOT NULL",
      "modified INTEGER NOT NULL", "is_syllabus INTEGER NOT NULL DEFAULT 0"},
     {"course_id -> courses(id) ON DELETE CASCADE", "assignment_id -> assignments(id) ON DELETE SET NULL"},
     {"u(course_id,rel_path)", "c files_assignment(assignment_id)", "c files_syllabus(course_id,<expr>)"}},
    {"providers",
     {"id TEXT PK1", "kind TEXT NOT NULL", "preset TEXT NOT NULL", "name TEXT NOT NULL", "base_url TEXT NOT NULL"},
     {},
     {"pk(id)"}},
    {"routes",
     {"route TEXT PK1", "provider_id TEXT NOT NULL", "model TEXT NOT NULL", "effort TEXT"},
     {"provider_id -> providers(id) ON DELETE NO ACTION"},
     {"pk(route)"}},
    {"model_calls",
     {"id INTEGER PK1", "at INTEGER NOT NULL DEFAULT unixepoch()", "route TEXT NOT NULL", "purpose TEXT NOT NULL",
      "provider_id TEXT NOT NULL", "model TEXT NOT NULL", "mode TEXT NOT NULL", "input_tokens INTEGER NOT NULL",
      "output_tokens INTEGER NOT NULL", "cache_read_tokens INTEGER NOT NULL",
      "cache_write_tokens INTEGER NOT NULL", "cost_usd REAL", "latency_ms INTEGER NOT NULL", "ok INTEGER NOT NULL",
      "error TEXT"},
     {},
     {"c model_calls_at(at)"}},
    {"course_meta",
     {"course_id INTEGER PK1", "title TEXT", "code TEXT", "term TEXT", "read_at INTEGER", "syllabus_fp TEXT"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {}},
    {"units",
     {"id INTEGER PK1", "course_id INTEGER NOT NULL", "position INTEGER NOT NULL", "title TEXT NOT NULL",
      "starts TEXT", "ends TEXT", "summary TEXT NOT NULL DEFAULT ''"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {"c units_course(course_id,position)"}},
    {"concepts",
     {"id INTEGER PK1", "unit_id INTEGER NOT NULL", "position INTEGER NOT NULL", "name TEXT NOT NULL"},
     {"unit_id -> units(id) ON DELETE CASCADE"},
     {"c concepts_unit(unit_id,position)"}},
    {"assessments",
     {"id INTEGER PK1", "course_id INTEGER NOT NULL", "position INTEGER NOT NULL", "title TEXT NOT NULL",
      "kind TEXT NOT NULL DEFAULT 'other'", "due TEXT", "weight TEXT", "unit_titles TEXT NOT NULL DEFAULT '[]'"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {"c assessments_course(course_id,position)"}},
    {"text_cache",
     {"course_id INTEGER NOT NULL PK1", "rel_path TEXT NOT NULL PK2", "modified INTEGER NOT NULL",
      "status TEXT NOT NULL", "text TEXT NOT NULL", "note TEXT"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {"pk(course_id,rel_path)"}},
    {"lessons",
     {"id TEXT PK1", "course_id INTEGER NOT NULL", "assignment_id INTEGER", "topic TEXT NOT NULL",
      "title TEXT NOT NULL", "json TEXT NOT NULL", "notes TEXT NOT NULL DEFAULT '[]'",
      "created_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {"pk(id)", "c lessons_course(course_id,created_at)"}},
    {"sessions",
     {"id INTEGER PK1", "course_id INTEGER NOT NULL", "assignment_id INTEGER",
      "started_at INTEGER NOT NULL DEFAULT unixepoch()", "ended_at INTEGER", "summary TEXT", "plan TEXT",
      "track TEXT NOT NULL DEFAULT 'course'"},
     {"course_id -> courses(id) ON DELETE CASCADE", "assignment_id -> assignments(id) ON DELETE SET NULL"},
     {"c sessions_course(course_id,track)", "c sessions_open(course_id,track)",
      "c sessions_assignment(assignment_id)"}},
    {"board_items",
     {"key TEXT PK1", "session_id INTEGER NOT NULL", "position INTEGER NOT NULL", "say TEXT",
      "blocks TEXT NOT NULL", "move TEXT NOT NULL", "created_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"session_id -> sessions(id) ON DELETE CASCADE"},
     {"c board_items_session(session_id,position)", "c board_items_milestone(<expr>)", "pk(key)"}},
    {"events",
     {"id INTEGER PK1", "session_id INTEGER NOT NULL", "item_key TEXT", "at INTEGER NOT NULL DEFAULT unixepoch()",
      "kind TEXT NOT NULL", "payload TEXT NOT NULL", "text TEXT NOT NULL"},
     {"session_id -> sessions(id) ON DELETE CASCADE"},
     {"c events_session(session_id,id)"}},
    {"mastery",
     {"course_id INTEGER NOT NULL PK1", "concept TEXT NOT NULL PK2", "score REAL NOT NULL DEFAULT 0",
      "attempts INTEGER NOT NULL DEFAULT 0", "correct INTEGER NOT NULL DEFAULT 0",
      "last_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {"pk(course_id,concept)", "c mastery_recent(course_id,last_at)"}},
    {"notebooks",
     {"course_id INTEGER PK1", "text TEXT NOT NULL DEFAULT ''", "updated_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {}},
    {"cards",
     {"id TEXT PK1", "course_id INTEGER NOT NULL", "concept TEXT NOT NULL", "front TEXT NOT NULL",
      "back TEXT NOT NULL", "due_at INTEGER NOT NULL DEFAULT unixepoch()", "interval_days REAL NOT NULL DEFAULT 0",
      "ease REAL NOT NULL DEFAULT 2.5", "reps INTEGER NOT NULL DEFAULT 0", "lapses INTEGER NOT NULL DEFAULT 0",
      "created_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {"c cards_due(course_id,due_at)", "c cards_due_at(due_at)", "pk(id)"}},
    {"assignment_setup",
     {"assignment_id INTEGER PK1", "questions TEXT NOT NULL DEFAULT '[]'", "known TEXT NOT NULL DEFAULT '[]'",
      "answers TEXT NOT NULL DEFAULT '{}'", "scope TEXT", "planned_at INTEGER",
      "updated_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {}},
    {"milestones",
     {"id INTEGER PK1", "assignment_id INTEGER NOT NULL", "position INTEGER NOT NULL", "title TEXT NOT NULL",
      "detail TEXT NOT NULL DEFAULT ''", "done_when TEXT NOT NULL DEFAULT ''",
      "kind TEXT NOT NULL DEFAULT 'build'", "concepts TEXT NOT NULL DEFAULT '[]'",
      "status TEXT NOT NULL DEFAULT 'todo'", "done_at INTEGER"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {"c milestones_assignment(assignment_id,position)"}},
    {"work_files",
     {"assignment_id INTEGER NOT NULL PK1", "rel_path TEXT NOT NULL PK2", "fp TEXT NOT NULL", "text TEXT NOT NULL",
      "seen_at INTEGER NOT NULL", "reviewed_fp TEXT", "reviewed_text TEXT"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {"pk(assignment_id,rel_path)"}},
    {"work_notes",
     {"id INTEGER PK1", "assignment_id INTEGER NOT NULL", "rel_path TEXT NOT NULL", "line INTEGER NOT NULL",
      "line_text TEXT NOT NULL DEFAULT ''", "text TEXT NOT NULL", "kind TEXT NOT NULL DEFAULT 'fix'",
      "status TEXT NOT NULL DEFAULT 'open'", "created_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {"c work_notes_assignment(assignment_id,status,rel_path,line)"}},
    {"work_reviews",
     {"id INTEGER PK1", "assignment_id INTEGER NOT NULL", "milestone_id INTEGER",
      "at INTEGER NOT NULL DEFAULT unixepoch()", "evidence TEXT NOT NULL"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {"c work_reviews_assignment(assignment_id)"}},
    {"code_folders",
     {"assignment_id INTEGER PK1", "path TEXT NOT NULL"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {}},
    {"assignment_notes",
     {"assignment_id INTEGER PK1", "text TEXT NOT NULL DEFAULT ''",
      "updated_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"assignment_id -> assignments(id) ON DELETE CASCADE"},
     {}},
    {"course_doodles",
     {"course_id INTEGER PK1", "ids TEXT NOT NULL", "picked_at INTEGER NOT NULL DEFAULT unixepoch()"},
     {"course_id -> courses(id) ON DELETE CASCADE"},
     {}},
};

// Takes its argument by value, so the const lists in kTables can be passed in and stay as written
// while the copy is sorted.
std::vector<std::string> sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Builds one string per column, in the order SQLite reports them, which is declaration order. For
// courses.created_at the row is type INTEGER, notnull 1, default unixepoch(), pk 0, giving
// "created_at INTEGER NOT NULL DEFAULT unixepoch()". A table that doesn't exist yields no rows, so
// the result is empty and differs from the expected list.
std::vector<std::string> columns_of(Connection& connection, const std::string& table) {
  Statement info = connection.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
  info.bind_all(table);
  std::vector<std::string> columns;
  while (info.step()) {
    std::string text = info.get<std::string>(0) + " " + info.get<std::string>(1);
    // This flag reflects a declared NOT NULL, not what a key implies, which is why an id column
    // reads "id INTEGER PK1" while text_cache.course_id reads "course_id INTEGER NOT NULL PK1".
    if (info.get<bool>(2)) text += " NOT NULL";
    // dflt_value is SQL NULL when the column has no DEFAULT clause, hence the optional. A default
    // of the empty string arrives as two quote characters, so it still counts as present.
    if (auto fallback = info.get<std::optional<std::string>>(3)) text += " DEFAULT " + *fallback;
    // pk is 0 outside the primary key and otherwise the column's place in it, counted from 1. In
    // text_cache that gives PK1 for course_id and PK2 for rel_path, so a reordered composite key
    // is noticed.
    if (const auto pk = info.get<std::int64_t>(4); pk > 0) text += " PK" + std::to_string(pk);
    columns.push_back(text);
  }
  return columns;
}

// Turns each row of the foreign key list into text such as "course_id -> courses(id) ON DELETE
// CASCADE". The result is sorted so that the comparison doesn't depend on the order in which
// SQLite lists the keys.
std::vector<std::string> foreign_keys_of(Connection& connection, const std::string& table) {
  Statement keys =
      connection.prepare("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1)");
  keys.bind_all(table);
  std::vector<std::string> found;
  while (keys.step()) {
    found.push_back(keys.get<std::string>(0) + " -> " + keys.get<std::string>(1) + "(" + keys.get<std::string>(2) +
                    ") ON DELETE " + keys.get<std::string>(3));
  }
  return sorted(found);
}

// Lists the indexes by origin, name and columns. An INTEGER PRIMARY KEY is the rowid itself and
// has no index, so notebooks has an empty list while providers, with its TEXT key, has pk(id).
// Uniqueness and a WHERE clause are not part of the text, so sessions_course and sessions_open
// differ here by name alone.
std::vector<std::string> indexes_of(Connection& connection, const std::string& table) {
  Statement list = connection.prepare("SELECT name, origin FROM pragma_index_list(?1)");
  list.bind_all(table);
  std::vector<std::string> found;
  while (list.step()) {
    const auto name = list.get<std::string>(0);
    const auto origin = list.get<std::string>(1);
    // index_info reports a NULL name for an indexed expression, and group_concat skips NULLs.
    // Without the COALESCE, files_syllabus(course_id,<expr>) would come out as
    // files_syllabus(course_id).
    Statement info = connection.prepare(
        "SELECT group_concat(COALESCE(name, '<expr>'), ',') FROM pragma_index_info(?1) ORDER BY seqno");
    info.bind_all(name);
    // An aggregate without GROUP BY returns exactly one row, so a single step is enough and no
    // loop is needed.
    info.expect_row();
    // Gives "c files_assignment(assignment_id)" for a named index and "u(folder)" for the one
    // behind a UNIQUE constraint.
    found.push_back(origin + (origin == "c" ? " " + name : "") + "(" + info.get<std::string>(0) + ")");
  }
  return sorted(found);
}

// GoogleTest constructs a new fixture object for each test, so rows inserted by one test are not
// seen by the next, and the first id handed out in an empty table is 1.
class FreshSchema : public ::testing::Test {
 protected:
  // Must stay declared before database_: members are initialised in declaration order and
  // database_ is opened from this one. Destruction runs in reverse, so the database goes first.
  testing::TempHome home_;
  Database database_ = testing::open_fresh(home_);
};

TEST_F(FreshSchema, ReachesTheCurrentVersion) {
  auto db = database_.lock();
  EXPECT_EQ(db->query_value<int>("PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(db->query_value<std::string>("PRAGMA journal_mode"), "wal");
  // Enforcement of foreign keys is a setting of the connection, not of the file. With it off, the
  // declared cascades and the refusal of dangling references tested below would have no effect.
  EXPECT_EQ(db->query_value<int>("PRAGMA foreign_keys"), 1);
}

TEST_F(FreshSchema, HoldsExactlyTheTablesOfTheSchema) {
  auto db = database_.lock();
  // SQLite creates this table itself once a table uses AUTOINCREMENT, and lists it in
  // sqlite_master beside the schema's own tables.
  std::vector<std::string> expected{"sqlite_sequence"};
  for (const TableShape& table : kTables) expected.push_back(table.name);
  // Declared after db, so the statement is destroyed before the handle to its connection.
  Statement names = db->prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
  std::vector<std::string> found;
  while (names.step()) found.push_back(names.get<std::string>(0));
  // Equality of the sorted lists works in both directions: a missing table fails the test, and so
  // does one that kTables doesn't mention.
  EXPECT_EQ(sorted(found), sorted(expected));
  // kTables describes tables alone, so views and triggers are ruled out here separately.
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')"), 0);
}

TEST_F(FreshSchema, EveryTableHasItsColumnsKeysAndIndexes) {
  auto db = database_.lock();
  for (const TableShape& table : kTables) {
    // Adds the table's name to the failure messages of the three checks below, which would
    // otherwise not say which turn of the loop they came from.
    SCOPED_TRACE(table.name);
    // Not sorted, so column order is part of the check. The inserts into text_cache, work_files
    // and code_folders in kOneOfEverything name no columns and depend on that order.
    EXPECT_EQ(columns_of(*db, table.name), table.columns);
    EXPECT_EQ(foreign_keys_of(*db, table.name), sorted(table.foreign_keys));
    EXPECT_EQ(indexes_of(*db, table.name), sorted(table.indexes));
  }
}

// Flattens each result row into one string, with cells joined by "|" and SQL NULL written as NULL,
// so whole result sets can be compared with literals. A route row becomes
// "director|anthropic|claude-haiku-5-5|medium".
std::vector<std::string> rows_of(Connection& connection, std::string_view sql) {
  Statement statement = connection.prepare(sql);
  std::vector<std::string> rows;
  while (statement.step()) {
    std::string row;
    for (int i = 0; i < statement.column_count(); ++i) {
      if (i > 0) row += "|";
      row += statement.get<std::optional<std::string>>(i).value_or("NULL");
    }
    rows.push_back(row);
  }
  return rows;
}

// Pins the rows the migration itself inserts: one provider and five routes that refer to it. A
// change to the seeded models or efforts has to be repeated here.
TEST_F(FreshSchema, HoldsOnlyTheSeedRows) {
  auto db = database_.lock();
  EXPECT_EQ(rows_of(*db, "SELECT id, kind, preset, name FROM providers"),
            (std::vector<std::string>{"anthropic|anthropic|anthropic|Anthropic"}));
  // routes has a TEXT key and therefore a separate rowid, which here follows the order of
  // insertion. Without an ORDER BY, SQLite promises no row order.
  EXPECT_EQ(rows_of(*db, "SELECT route, provider_id, model, effort FROM routes ORDER BY rowid"),
            (std::vector<std::string>{
                "director|anthropic|claude-haiku-5-5|medium",
                "generator|anthropic|claude-haiku-5-5|low",
                "judge|anthropic|claude-haiku-5-5|low",
                "reflection|anthropic|claude-haiku-5-5|low",
                "reader|anthropic|claude-haiku-5-5|low",
            }));
  for (const TableShape& table : kTables) {
    // These two hold the seed rows checked above; the remaining tables must be empty.
    if (table.name == "providers" || table.name == "routes") continue;
    EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM " + table.name), 0) << table.name;
  }
}

TEST_F(FreshSchema, FilesAndMilestonesNeverReuseADeletedId) {
  auto db = database_.lock();
  db->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio')");
  // The literal 1 is the course just inserted, the first in a fresh database. The milestone insert
  // below refers to this assignment in the same way.
  db->execute("INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab', 'Lab')");
  const std::vector<std::pair<std::string, std::string>> inserts = {
      {"files",
       "INSERT INTO files (course_id, rel_path, name, ext, kind, size, modified) "
       "VALUES (1, 'a.pdf', 'a.pdf', 'pdf', 'pdf', 1, 0)"},
      {"milestones", "INSERT INTO milestones (assignment_id, position, title) VALUES (1, 0, 'Plan')"},
  };
  for (const auto& [table, insert] : inserts) {
    SCOPED_TRACE(table);
    db->execute(insert);
    const auto first = db->last_insert_rowid();
    // Empties the table, which also frees the unique pair (course_id, rel_path), so the identical
    // file insert is accepted a second time.
    db->execute("DELETE FROM " + table);
    db->execute(insert);
    // With a plain INTEGER PRIMARY KEY the emptied table would hand out 1 again and 1 > 1 would
    // fail; with AUTOINCREMENT the second id is 2.
    EXPECT_GT(db->last_insert_rowid(), first);
  }
}

// One row in every table that hangs off course 1 or its assignment 1.
constexpr std::string_view kOneOfEverything = R"(
  INSERT INTO courses (id, name, folder) VALUES (1, 'Biology', '/c/bio');
  INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'Lab', 'Lab');
  INSERT INTO files (course_id, assignment_id, rel_path, name, ext, kind, size, modified)
    VALUES (1, 1, 'Lab/a.pdf', 'a.pdf', 'pdf', 'pdf', 1, 0);
  INSERT INTO course_meta (course_id) VALUES (1);
  INSERT INTO units (id, course_id, position, title) VALUES (1, 1, 0, 'Cells');
  INSERT INTO concepts (unit_id, position, name) VALUES (1, 0, 'Mitosis');
  INSERT INTO assessments (course_id, position, title) VALUES (1, 0, 'Exam');
  INSERT INTO text_cache VALUES (1, 'Lab/a.pdf', 0, 'ok', 'text', NULL);
  INSERT INTO lessons (id, course_id, assignment_id, topic, title, json) VALUES ('l1', 1, 1, 't', 'T', '{}');
  INSERT INTO sessions (id, course_id, assignment_id) VALUES (1, 1, 1);
  INSERT INTO board_items (key, session_id, position, blocks, move) VALUES ('k1', 1, 0, '[]', '{}');
  INSERT INTO events (session_id, kind, payload, text) VALUES (1, 'request', '{}', '');
  INSERT INTO mastery (course_id, concept) VALUES (1, 'Mitosis');
  INSERT INTO notebooks (course_id) VALUES (1);
  INSERT INTO cards (id, course_id, concept, front, back) VALUES ('c1', 1, 'Mitosis', 'f', 'b');
  INSERT INTO assignment_setup (assignment_id) VALUES (1);
  INSERT INTO milestones (assignment_id, position, title) VALUES (1, 0, 'Plan');
  INSERT INTO work_files VALUES (1, 'main.py', 'fp', 'text', 0, NULL, NULL);
  INSERT INTO work_notes (assignment_id, rel_path, line, text) VALUES (1, 'main.py', 1, 'note');
  INSERT INTO work_reviews (assignment_id, milestone_id, evidence) VALUES (1, 1, '{}');
  INSERT INTO code_folders VALUES (1, '/code');
  INSERT INTO assignment_notes (assignment_id) VALUES (1);
  INSERT INTO course_doodles (course_id, ids) VALUES (1, '[]');
)";

// Covers indirect links too: events and board_items go by way of sessions, concepts by way of
// units, and milestones and the work tables by way of assignments.
TEST_F(FreshSchema, DeletingACourseLeavesNoRowOfItAnywhere) {
  auto db = database_.lock();
  // The batch inserts parents before children, since an immediate foreign key is checked as each
  // statement ends. It uses fixed ids of 1 that the later rows refer to.
  db->execute_batch(kOneOfEverything);
  db->execute("DELETE FROM courses WHERE id = 1");
  for (const TableShape& table : kTables) {
    // The seed rows of these two belong to no course and survive the deletion.
    if (table.name == "providers" || table.name == "routes") continue;
    EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM " + table.name), 0) << table.name;
  }
}

// The two delete actions side by side: CASCADE removes what describes the assignment, while SET
// NULL keeps files and sessions and clears their link to it.
TEST_F(FreshSchema, DeletingAnAssignmentKeepsItsCoursesFilesAndSessions) {
  auto db = database_.lock();
  db->execute_batch(kOneOfEverything);
  db->execute("DELETE FROM assignments WHERE id = 1");
  // The tables whose assignment_id cascades. work_reviews goes through that column, as its
  // milestone_id is not a foreign key.
  for (const char* table : {"assignment_setup", "milestones", "work_files", "work_notes", "work_reviews",
                            "code_folders", "assignment_notes"})
    EXPECT_EQ(db->query_value<int>(std::string("SELECT count(*) FROM ") + table), 0) << table;
  // The batch holds one file, linked to assignment 1. The count would be 0 both if the row had
  // been deleted and if it still carried the old id, so 1 proves that it was kept and unlinked.
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM files WHERE assignment_id IS NULL"), 1);
  EXPECT_EQ(db->query_value<int>("SELECT count(*) FROM sessions WHERE assignment_id IS NULL"), 1);
  EXPECT_EQ(db->query_value<int>("SELECT assignment_id FROM lessons"), 1);  // no reference: kept
}

// A statement that must fail, with the complete error text expected from it. The views point at
// string literals, which live as long as the program.
struct RefusedInsert {
  std::string_view sql;
  std::string_view message;
};

// The rows of kOneOfEverything are what the duplicates collide with. Each case breaks a single
// constraint: the second assignment has a new name but the old folder, and the file for assignment
// 99 has an unused path, so the foreign key is what refuses it. For that one SQLite's message
// names neither table nor column.
TEST_F(FreshSchema, RefusesDuplicatesAndDanglingReferences) {
  auto db = database_.lock();
  db->execute_batch(kOneOfEverything);
  const RefusedInsert cases[] = {
      {"INSERT INTO courses (name, folder) VALUES ('Again', '/c/bio')",
       "UNIQUE constraint failed: courses.folder"},
      {"INSERT INTO files (course_id, rel_path, name, ext, kind, size, modified) "
       "VALUES (1, 'Lab/a.pdf', 'a.pdf', 'pdf', 'pdf', 1, 0)",
       "UNIQUE constraint failed: files.course_id, files.rel_path"},
      {"INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab 2', 'Lab')",
       "UNIQUE constraint failed: assignments.course_id, assignments.folder"},
      {"INSERT INTO files (course_id, assignment_id, rel_path, name, ext, kind, size, modified) "
       "VALUES (1, 99, 'b.pdf', 'b.pdf', 'pdf', 'pdf', 1, 0)",
       "FOREIGN KEY constraint failed"},
  };
  // A refused statement leaves no changes behind, so the cases don't affect one another.
  for (const RefusedInsert& refused : cases) {
    try {
      db->execute(refused.sql);
      // Reached when the insert succeeds. The failure is recorded without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << refused.sql;
    } catch (const Error& error) {
      // Compares the whole text, so the exception has to carry SQLite's message with nothing added
      // around it.
      EXPECT_EQ(std::string(error.what()), refused.message);
    }
  }
}

}  // namespace
}  // namespace ardel::db
