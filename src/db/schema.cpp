/*
 * Holds the database schema as a list of SQL scripts, one for each version, and runs them against
 * a connection. The position of a script in the list is its version number, so the order is part
 * of the stored format: a database records only how far it got, not which scripts it ran. Two
 * tables have their column lists kept apart, because both the creating step and the later rebuild
 * paste them in after a table name. The rebuild looks at the table definition SQLite has stored,
 * not at the version, so it can run again without doing anything twice.
 */
#include "db/schema.hpp"

#include <array>

namespace ardel::db {
namespace {

// Tables whose row ids must never be handed out twice; their columns never change
// after the step that creates them, so the rebuild can use the same definition.
constexpr std::string_view kFilesColumns = R"((
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  assignment_id INTEGER REFERENCES assignments(id) ON DELETE SET NULL,
  rel_path TEXT NOT NULL,
  name TEXT NOT NULL,
  ext TEXT NOT NULL,
  kind TEXT NOT NULL,
  size INTEGER NOT NULL,
  modified INTEGER NOT NULL,
  is_syllabus INTEGER NOT NULL DEFAULT 0,
  UNIQUE (course_id, rel_path)
))";

// A milestone's id is also kept where no foreign key watches it, as in work_reviews.milestone_id,
// so a reused id would tie an old review to a new milestone. With a plain INTEGER PRIMARY KEY,
// deleting milestone 3 of 1, 2, 3 lets the next insert be 3 again; AUTOINCREMENT gives 4.
constexpr std::string_view kMilestonesColumns = R"((
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  assignment_id INTEGER NOT NULL REFERENCES assignments(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  detail TEXT NOT NULL DEFAULT '',
  done_when TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL DEFAULT 'build',
  concepts TEXT NOT NULL DEFAULT '[]',
  status TEXT NOT NULL DEFAULT 'todo',
  done_at INTEGER
))";

// Kept apart from the columns because an index is a statement of its own: step 5 runs it after
// creating the table, and the rebuild runs it again once the new table has taken the name.
constexpr std::string_view kMilestonesIndex =
    "CREATE INDEX milestones_assignment ON milestones(assignment_id, position);";

// Ends in the middle of a statement: kFilesColumns and a semicolon complete it in
// migration_scripts, so nothing may follow the last words here. An assignment's folder is unique
// only within its course, so two courses may both have a "hw1". Deleting a course removes its
// assignments and files, while deleting an assignment leaves its files in place with a null
// assignment_id.
constexpr std::string_view kStep1Head = R"(
CREATE TABLE courses (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  code TEXT,
  folder TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE assignments (
  id INTEGER PRIMARY KEY,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  folder TEXT NOT NULL,
  due_at INTEGER,
  UNIQUE (course_id, folder)
);
CREATE TABLE files )";

// The provider row goes in before the routes that refer to it, as an enforced foreign key demands.
// routes names no delete action, so a provider that a route still uses can't be deleted under
// enforcement. model_calls has no such reference, which lets the log outlive the providers it
// names. The inserts give values by position, which fits only the columns the tables have at this
// step.
constexpr std::string_view kStep2 = R"(
CREATE TABLE providers (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  preset TEXT NOT NULL,
  name TEXT NOT NULL,
  base_url TEXT NOT NULL
);
CREATE TABLE routes (
  route TEXT PRIMARY KEY,
  provider_id TEXT NOT NULL REFERENCES providers(id),
  model TEXT NOT NULL,
  effort TEXT
);
CREATE TABLE model_calls (
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL DEFAULT (unixepoch()),
  route TEXT NOT NULL,
  purpose TEXT NOT NULL,
  provider_id TEXT NOT NULL,
  model TEXT NOT NULL,
  mode TEXT NOT NULL,
  input_tokens INTEGER NOT NULL,
  output_tokens INTEGER NOT NULL,
  cache_read_tokens INTEGER NOT NULL,
  cache_write_tokens INTEGER NOT NULL,
  cost_usd REAL,
  latency_ms INTEGER NOT NULL,
  ok INTEGER NOT NULL,
  error TEXT
);
CREATE INDEX model_calls_at ON model_calls(at);
INSERT INTO providers VALUES ('anthropic', 'anthropic', 'anthropic', 'Anthropic', 'https://api.anthropic.com');
INSERT INTO routes VALUES ('director', 'anthropic', 'claude-haiku-5-5', 'medium');
INSERT INTO routes VALUES ('generator', 'anthropic', 'claude-haiku-5-5', 'low');
INSERT INTO routes VALUES ('judge', 'anthropic', 'claude-haiku-5-5', 'low');
INSERT INTO routes VALUES ('reflection', 'anthropic', 'claude-haiku-5-5', 'low');
)";

// The added NOT NULL column carries a default because SQLite refuses to add one without it to an
// existing table. The reader route is derived from the director's row: a director on another
// provider with model "m" gives a reader on that provider with "m" and effort low, while an
// anthropic director gives the fixed model. With no director row the SELECT is empty and no reader
// route is made.
constexpr std::string_view kStep3 = R"(
CREATE TABLE course_meta (
  course_id INTEGER PRIMARY KEY REFERENCES courses(id) ON DELETE CASCADE,
  title TEXT,
  code TEXT,
  term TEXT,
  read_at INTEGER,
  syllabus_fp TEXT
);
CREATE TABLE units (
  id INTEGER PRIMARY KEY,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  starts TEXT,
  ends TEXT,
  summary TEXT NOT NULL DEFAULT ''
);
CREATE TABLE concepts (
  id INTEGER PRIMARY KEY,
  unit_id INTEGER NOT NULL REFERENCES units(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  name TEXT NOT NULL
);
CREATE TABLE assessments (
  id INTEGER PRIMARY KEY,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'other',
  due TEXT,
  weight TEXT,
  unit_titles TEXT NOT NULL DEFAULT '[]'
);
ALTER TABLE assignments ADD COLUMN summary TEXT;
ALTER TABLE assignments ADD COLUMN questions TEXT NOT NULL DEFAULT '[]';
ALTER TABLE assignments ADD COLUMN due TEXT;
ALTER TABLE assignments ADD COLUMN assessment_id INTEGER REFERENCES assessments(id) ON DELETE SET NULL;
ALTER TABLE assignments ADD COLUMN read_fp TEXT;
CREATE TABLE text_cache (
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  rel_path TEXT NOT NULL,
  modified INTEGER NOT NULL,
  status TEXT NOT NULL,
  text TEXT NOT NULL,
  note TEXT,
  PRIMARY KEY (course_id, rel_path)
);
CREATE TABLE lessons (
  id TEXT PRIMARY KEY,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  assignment_id INTEGER,
  topic TEXT NOT NULL,
  title TEXT NOT NULL,
  json TEXT NOT NULL,
  notes TEXT NOT NULL DEFAULT '[]',
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
INSERT INTO routes (route, provider_id, model, effort)
  SELECT 'reader', provider_id,
         CASE WHEN provider_id = 'anthropic' THEN 'claude-haiku-5-5' ELSE model END, 'low'
  FROM routes WHERE route = 'director';
)";

// Deleting a course takes its sessions, and through them their board items and events. Deleting an
// assignment only clears the session's link to it. A new card is due at once, since due_at
// defaults to the moment of insertion. Events are indexed by session and then id, so one session's
// events come out in id order without a sort.
constexpr std::string_view kStep4 = R"(
CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  assignment_id INTEGER REFERENCES assignments(id) ON DELETE SET NULL,
  started_at INTEGER NOT NULL DEFAULT (unixepoch()),
  ended_at INTEGER,
  summary TEXT,
  plan TEXT
);
CREATE TABLE board_items (
  key TEXT PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  say TEXT,
  blocks TEXT NOT NULL,
  move TEXT NOT NULL,
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  item_key TEXT,
  at INTEGER NOT NULL DEFAULT (unixepoch()),
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  text TEXT NOT NULL
);
CREATE TABLE mastery (
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  concept TEXT NOT NULL,
  score REAL NOT NULL DEFAULT 0,
  attempts INTEGER NOT NULL DEFAULT 0,
  correct INTEGER NOT NULL DEFAULT 0,
  last_at INTEGER NOT NULL DEFAULT (unixepoch()),
  PRIMARY KEY (course_id, concept)
);
CREATE TABLE notebooks (
  course_id INTEGER PRIMARY KEY REFERENCES courses(id) ON DELETE CASCADE,
  text TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE cards (
  id TEXT PRIMARY KEY,
  course_id INTEGER NOT NULL REFERENCES courses(id) ON DELETE CASCADE,
  concept TEXT NOT NULL,
  front TEXT NOT NULL,
  back TEXT NOT NULL,
  due_at INTEGER NOT NULL DEFAULT (unixepoch()),
  interval_days REAL NOT NULL DEFAULT 0,
  ease REAL NOT NULL DEFAULT 2.5,
  reps INTEGER NOT NULL DEFAULT 0,
  lapses INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE INDEX events_session ON events(session_id, id);
CREATE INDEX cards_due ON cards(course_id, due_at);
)";

// Ends in an open CREATE TABLE that kMilestonesColumns completes, as in step 1. The assignment's
// id is itself the primary key of assignment_setup, so an assignment has at most one setup row.
constexpr std::string_view kStep5Head = R"(
CREATE TABLE assignment_setup (
  assignment_id INTEGER PRIMARY KEY REFERENCES assignments(id) ON DELETE CASCADE,
  questions TEXT NOT NULL DEFAULT '[]',
  known TEXT NOT NULL DEFAULT '[]',
  answers TEXT NOT NULL DEFAULT '{}',
  scope TEXT,
  planned_at INTEGER,
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE milestones )";

// The default also fills the rows already there: every session from before this step reads as
// track 'course'.
constexpr std::string_view kStep6 = R"(
ALTER TABLE sessions ADD COLUMN track TEXT NOT NULL DEFAULT 'course';
)";

// A file is held once per assignment and path, so storing a newer text means replacing the row.
// milestone_id has no foreign key: a review stays when its milestone is deleted and goes only with
// the assignment.
constexpr std::string_view kStep7 = R"(
CREATE TABLE work_files (
  assignment_id INTEGER NOT NULL REFERENCES assignments(id) ON DELETE CASCADE,
  rel_path TEXT NOT NULL,
  fp TEXT NOT NULL,
  text TEXT NOT NULL,
  seen_at INTEGER NOT NULL,
  reviewed_fp TEXT,
  PRIMARY KEY (assignment_id, rel_path)
);
CREATE TABLE work_notes (
  id INTEGER PRIMARY KEY,
  assignment_id INTEGER NOT NULL REFERENCES assignments(id) ON DELETE CASCADE,
  rel_path TEXT NOT NULL,
  line INTEGER NOT NULL,
  line_text TEXT NOT NULL DEFAULT '',
  text TEXT NOT NULL,
  kind TEXT NOT NULL DEFAULT 'fix',
  status TEXT NOT NULL DEFAULT 'open',
  created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
CREATE TABLE work_reviews (
  id INTEGER PRIMARY KEY,
  assignment_id INTEGER NOT NULL REFERENCES assignments(id) ON DELETE CASCADE,
  milestone_id INTEGER,
  at INTEGER NOT NULL DEFAULT (unixepoch()),
  evidence TEXT NOT NULL
);
)";

constexpr std::string_view kStep8 = R"(
CREATE TABLE code_folders (
  assignment_id INTEGER PRIMARY KEY REFERENCES assignments(id) ON DELETE CASCADE,
  path TEXT NOT NULL
);
)";

constexpr std::string_view kStep9 = R"(
CREATE TABLE assignment_notes (
  assignment_id INTEGER PRIMARY KEY REFERENCES assignments(id) ON DELETE CASCADE,
  text TEXT NOT NULL DEFAULT '',
  updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);
)";

// Holds the tenth place in the list. Taking it out would make kStep11 run as step 10 and shift
// every later script by one version.
constexpr std::string_view kStep10 = "";

// Rows from before this step get NULL here, even where reviewed_fp is already set, so code reading
// the pair must expect a reviewed_fp without its text.
constexpr std::string_view kStep11 = R"(
ALTER TABLE work_files ADD COLUMN reviewed_text TEXT;
)";

// Touches only the rows that still have the one model named in the WHERE clause; a route set to
// any other model or provider is left alone. A matching director row ends with effort medium and a
// matching reflection row with low, whatever effort they had before.
constexpr std::string_view kStep12 = R"(
UPDATE routes
  SET model = 'claude-haiku-5-5', effort = CASE route WHEN 'director' THEN 'medium' ELSE 'low' END
  WHERE provider_id = 'anthropic' AND model = 'claude-sonnet-5-5' AND route IN ('director', 'reflection');
)";

constexpr std::string_view kStep13 = R"(
CREATE TABLE course_doodles (
  course_id INTEGER PRIMARY KEY REFERENCES courses(id) ON DELETE CASCADE,
  ids TEXT NOT NULL,
  picked_at INTEGER NOT NULL DEFAULT (unixepoch())
);
)";

// The text readers changed what they make of plain text in other encodings and of Word
// files: texts kept by the older readers are read again.
constexpr std::string_view kStep14 = R"(
DELETE FROM text_cache;
)";

// The Word and plain-text readers changed what they make of files again (Word parts found
// by the package's relationships, tracked changes read accepted, lists numbered through list
// styles, ruby): texts kept by the older readers are read again.
constexpr std::string_view kStep15 = R"(
DELETE FROM text_cache;
)";

// Every statement reads the rows of its answer through an index, and a parent's delete
// finds its children through one. A board's items by the milestone their move names use the
// very expression the session store reads (a move that does not parse names none);
// `board_items_session` is kept where an older program already made it.
constexpr std::string_view kStep16 = R"(
CREATE INDEX IF NOT EXISTS board_items_session ON board_items(session_id, position);
CREATE INDEX board_items_milestone
  ON board_items((CASE WHEN json_valid(move) THEN json_extract(move, '$.milestoneId') END))
  WHERE (CASE WHEN json_valid(move) THEN json_extract(move, '$.milestoneId') END) IS NOT NULL;
CREATE INDEX units_course ON units(course_id, position);
CREATE INDEX concepts_unit ON concepts(unit_id, position);
CREATE INDEX assessments_course ON assessments(course_id, position);
CREATE INDEX assignments_assessment ON assignments(assessment_id);
CREATE INDEX files_assignment ON files(assignment_id);
CREATE INDEX files_syllabus ON files(course_id, kind = 'pdf' DESC) WHERE is_syllabus = 1;
CREATE INDEX lessons_course ON lessons(course_id, created_at);
CREATE INDEX sessions_course ON sessions(course_id, track);
CREATE INDEX sessions_open ON sessions(course_id, track) WHERE ended_at IS NULL;
CREATE INDEX sessions_assignment ON sessions(assignment_id);
CREATE INDEX cards_due_at ON cards(due_at);
CREATE INDEX mastery_recent ON mastery(course_id, last_at);
CREATE INDEX work_notes_assignment ON work_notes(assignment_id, status, rel_path, line);
CREATE INDEX work_reviews_assignment ON work_reviews(assignment_id);
)";

// The result owns its text, so the parts need to live only for the length of the call.
std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// The views point at string literals, which last as long as the program. `columns` is the
// parenthesised list that follows the table name in CREATE TABLE.
struct AutoincrementTable {
  std::string_view name;
  std::string_view columns;
  std::string_view indexes;
};

// A table belongs here only while its column list matches, in number and order, the table found in
// old databases, because the rebuild copies rows by position.
constexpr std::array kAutoincrementTables{
    AutoincrementTable{"files", kFilesColumns, ""},
    AutoincrementTable{"milestones", kMilestonesColumns, kMilestonesIndex},
};

// Searches the CREATE TABLE text that SQLite keeps in sqlite_master. That text keeps the letter
// case it was written in, hence the upper().
bool declared_with_autoincrement(Connection& connection, std::string_view table) {
  Statement statement = connection.prepare(
      "SELECT instr(upper(sql), 'AUTOINCREMENT') > 0 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  statement.bind_all(table);
  // No row means the table doesn't exist. That counts as declared, so the caller skips it rather
  // than rebuilding something that isn't there; the short circuit also keeps get from reading a
  // missing row.
  return !statement.step() || statement.get<bool>(0);
}

// Makes the new table under a temporary name, fills it, then swaps it in, since SQLite can't add
// AUTOINCREMENT to a table in place. The caller must have switched foreign keys off already.
void rebuild_with_autoincrement(Connection& connection, const AutoincrementTable& table) {
  const std::string name(table.name);
  const std::string rebuilt = name + "_rebuilt";
  // SQLite can undo table changes too, so leaving early by an exception drops the half-made copy
  // and brings the old table back under its name.
  Transaction transaction(connection);
  connection.execute_batch(concat({"CREATE TABLE ", rebuilt, " ", table.columns, ";"}));
  // The ids are copied as they are, so references to them still hold. Inserting them also sets the
  // AUTOINCREMENT counter to the largest: after ids 1, 2 and 7 the next new row gets 8.
  connection.execute_batch("INSERT INTO " + rebuilt + " SELECT * FROM " + name + ";");
  connection.execute_batch("DROP TABLE " + name + ";");
  // The old table must be gone first, as the name is taken until then. SQLite carries the id
  // counter over to the new name.
  connection.execute_batch("ALTER TABLE " + rebuilt + " RENAME TO " + name + ";");
  // Index names are unique within the database, so an old index has to go with its dropped table
  // before one of the same name can be made.
  connection.execute_batch(table.indexes);
  transaction.commit();
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// New scripts go at the end; an entry moved or inserted earlier would renumber those after it.
const std::vector<std::string>& migration_scripts() {
  static const std::vector<std::string> scripts{
      concat({kStep1Head, kFilesColumns, ";\n"}),
      std::string(kStep2),
      std::string(kStep3),
      std::string(kStep4),
      concat({kStep5Head, kMilestonesColumns, ";\n", kMilestonesIndex, "\n"}),
      std::string(kStep6),
      std::string(kStep7),
      std::string(kStep8),
      std::string(kStep9),
      std::string(kStep10),
      std::string(kStep11),
      std::string(kStep12),
      std::string(kStep13),
      std::string(kStep14),
      std::string(kStep15),
      std::string(kStep16),
  };
  return scripts;
}

// Call this with no transaction open: BEGIN fails inside one, and the handler's ROLLBACK would
// then end the caller's transaction.
void run_migration_step(Connection& connection, int step) {
  // Step 1 is entry 0. A step of 0 becomes a huge index and one past the list is too large, so
  // at() throws std::out_of_range for both before the database is touched.
  const std::string& script = migration_scripts().at(static_cast<std::size_t>(step - 1));
  try {
    connection.execute_batch("BEGIN; " + script + " PRAGMA user_version = " + std::to_string(step) + "; COMMIT;");
  } catch (const Error&) {
    // After some failures, such as a full disk, SQLite may have rolled back by itself. The
    // connection is then in autocommit mode again and a second ROLLBACK would itself fail.
    if (!connection.autocommit()) {
      try {
        connection.execute_batch("ROLLBACK");
      } catch (const Error&) {
        // The step's own failure is the one to report; closing the connection rolls back too.
      }
    }
    throw;
  }
}

// Must run outside a transaction, where the foreign key setting can change. When no table needs a
// rebuild the setting isn't touched; after a rebuild it is on, whatever it was before.
void ensure_autoincrement_ids(Connection& connection) {
  for (const AutoincrementTable& table : kAutoincrementTables) {
    if (declared_with_autoincrement(connection, table.name)) continue;
    // Foreign keys are off around the rebuild (they cannot change inside a transaction),
    // so rows copied as they are never trip over an old dangling reference.
    connection.execute_batch("PRAGMA foreign_keys = OFF;");
    try {
      rebuild_with_autoincrement(connection, table);
    } catch (const Error&) {
      // Enforcement is switched on again on the failing path as well, and a second error here is
      // swallowed so it can't replace the first.
      try {
        connection.execute_batch("PRAGMA foreign_keys = ON;");
      } catch (const Error&) {
        // The rebuild's failure is the one to report; the connection is closed after it.
      }
      // Stops at the first failure. A table rebuilt earlier in the loop has its own commit and
      // stays rebuilt.
      throw;
    }
    // Switching enforcement on doesn't check the rows already stored, so an old dangling reference
    // stays in the table.
    connection.execute_batch("PRAGMA foreign_keys = ON;");
  }
}

}  // namespace ardel::db
