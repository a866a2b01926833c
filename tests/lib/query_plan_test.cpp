// The query plans of the program's own statements: every command of the table is run in
// process over a course built through the commands (the AI component's stand-in answering),
// SQLite reports each statement as it starts, and each one's plan (EXPLAIN QUERY PLAN, on
// the program's own connection) must read the tables that grow with use through an index:
// no full scan of one, no automatic index, no sort of more rows than its query keeps. A
// parent row's delete reaches its children through an index as well.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/lib.hpp"
#include "lib_fixture.hpp"
#include "support/course_fixture.hpp"
#include "support/standin.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {
namespace {

using nlohmann::json;

// Tables that stay small by nature, which a statement may read whole.
const std::map<std::string, std::string> kSmallTables = {
    {"courses", "one row per class the student takes: a handful a term"},
    {"providers", "the AI providers set up: one or two"},
    {"routes", "one row per model route: five"},
    {"deleted_milestones", "temporary: the milestones deleted in the last minutes, for undo"},
};

// Every statement started on a connection of this process, by its SQL text.
struct Recorded {
  // Guards both fields below, because commands start statements on several threads and the trace
  // callback runs on whichever thread that is.
  std::mutex mutex;
  bool on = false;  // from the first command on: the opening's migrations are not recorded
  // Holds the text with its placeholders, not the bound values, so a statement run many times with
  // different values is kept and planned once.
  std::set<std::string> statements;
};

// One instance for the process: SQLite calls the trace function with a null context here, so the
// function has to find the record by itself.
Recorded& recorded() {
  static Recorded instance;
  return instance;
}

// SQLite calls this as a statement starts, and for that event the third argument is the prepared
// statement. It must not run SQL itself, as it would be entered again while holding the lock.
int on_statement(unsigned type, void*, void* statement, void*) {
  if (type != SQLITE_TRACE_STMT) return 0;
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
  // A set of strings cannot be given a null pointer, so a statement without text is passed over.
  if (sql == nullptr) return 0;
  std::lock_guard lock(recorded().mutex);
  if (recorded().on) recorded().statements.insert(sql);
  return 0;
}

// Has the form of an extension's entry point, which SQLite runs for each connection opened once it
// is registered. That is how connections the program opens for itself come to be traced. Any
// result but SQLITE_OK would make the opening fail.
int trace_connection(sqlite3* connection, char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &on_statement, nullptr);
  return SQLITE_OK;
}

// The table a name in a plan stands for: an alias of the statement (FROM/JOIN/UPDATE t [AS] a),
// else the name itself.
std::string table_named(const std::string& sql, const std::string& name) {
  // Group 1 is the table and group 2 its alias, with AS optional. For "FROM milestones AS m" the
  // name m gives milestones. In "FROM files WHERE" the word WHERE is taken for an alias, which
  // does no harm because no plan row carries that name.
  static const std::regex aliased(R"(\b(?:FROM|JOIN|UPDATE|INTO)\s+(?:temp\.)?(\w+)\s+(?:AS\s+)?(\w+))",
                                  std::regex::icase);
  for (auto it = std::sregex_iterator(sql.begin(), sql.end(), aliased); it != std::sregex_iterator(); ++it)
    if ((*it)[2] == name) return (*it)[1];
  // A table used without an alias appears in the plan under its own name.
  return name;
}

bool is_statement_to_plan(const std::string& sql) {
  static const std::regex skipped(
      R"(^\s*(PRAGMA|BEGIN|COMMIT|ROLLBACK|SAVEPOINT|RELEASE|VACUUM|CREATE|DROP|ALTER)\b)", std::regex::icase);
  return !std::regex_search(sql, skipped);
}

// The rows of a plan form a tree: parent is the id of the row this one belongs under, or 0 at the
// top level.
struct PlanRow {
  int id;
  int parent;
  std::string detail;
};

std::vector<PlanRow> plan_of(db::Connection& connection, const std::string& sql) {
  // The placeholders stay unbound, since only the plan is asked for and the statement itself does
  // not run. The connection matters: a temporary table exists only on the connection that made it,
  // so a statement naming one could not be prepared on another. Column 2 of the result is not
  // used.
  db::Statement explain = connection.prepare("EXPLAIN QUERY PLAN " + sql);
  std::vector<PlanRow> rows;
  while (explain.step()) rows.push_back({explain.get<int>(0), explain.get<int>(1), explain.get<std::string>(3)});
  return rows;
}

// The table a SCAN or SEARCH row reads, or "" for a row that reads none (a subquery's
// result, a table-valued function over a value, a constant row).
std::string table_read(const std::string& sql, const std::string& detail) {
  // Takes the name after SCAN or SEARCH and leaves the rest in group 2. Rows such as USE TEMP
  // B-TREE do not match, nor does a name in parentheses, and so they give an empty string.
  static const std::regex access(R"(^(?:SCAN|SEARCH) ([\w.]+)(.*)$)");
  std::smatch found;
  if (!std::regex_match(detail, found, access)) return "";
  if (found[2].str().find("VIRTUAL TABLE") != std::string::npos || found[1] == "CONSTANT") return "";
  std::string name = found[1];
  // Drops the five characters of the schema prefix, so that temp.deleted_milestones is found in
  // kSmallTables under its plain name.
  if (name.starts_with("temp.")) name.erase(0, 5);
  return table_named(sql, name);
}

// The statement without its parenthesised parts (subqueries among them).
std::string outer_part(const std::string& sql) {
  std::string outer;
  int depth = 0;
  for (const char c : sql) {
    // The depth rises before the character is tested and falls after it, so both parentheses are
    // dropped along with what they enclose: "a(b)c" gives "ac". A closing parenthesis without an
    // opening one cannot take the depth below zero.
    depth += c == '(' ? 1 : 0;
    if (depth == 0) outer += c;
    depth -= c == ')' && depth > 0 ? 1 : 0;
  }
  return outer;
}

// What is wrong with one statement's plan, one text each. A sort is a fault only where its
// query keeps part of what it sorts (a LIMIT) of rows from a table that grows: a sort of
// every row a query answers costs what its answer does. (A sort inside a subquery counts
// as limited when any LIMIT stands inside parentheses.)
std::vector<std::string> faults_of(const std::string& sql, const std::vector<PlanRow>& plan) {
  const std::regex limit(R"(\bLIMIT\b)", std::regex::icase);
  const std::string outer = outer_part(sql);
  // Looks only at the text outside parentheses, so a subquery's LIMIT does not count for the outer
  // query.
  const bool outer_limited = std::regex_search(outer, limit);
  // Holds when LIMIT stands anywhere in the statement and the statement has any parentheses at
  // all, which the difference in length shows. For "SELECT count(*) FROM t LIMIT 1" both flags are
  // therefore true.
  const bool inner_limited = std::regex_search(sql, limit) && sql.size() > outer.size();
  std::vector<std::string> faults;
  for (const PlanRow& row : plan) {
    const std::string table = table_read(sql, row.detail);
    // A SCAN that walks an index is reported too, because it still visits every entry. Rows that
    // read no table and the tables listed as small are let through.
    if (row.detail.starts_with("SCAN ") && !table.empty() && !kSmallTables.contains(table))
      faults.push_back("reads all of " + table + ": " + row.detail);
    // SQLite uses this word for an index it builds for a single run of the statement and then
    // throws away, a sign that a lasting one is missing.
    if (row.detail.find("AUTOMATIC") != std::string::npos)
      faults.push_back("builds an index each time: " + row.detail);
    // Rows directly under 0 belong to the outermost query; deeper ones are treated as a
    // subquery's.
    const bool limited = row.parent == 0 ? outer_limited : inner_limited;
    if (row.detail.starts_with("USE TEMP B-TREE") && limited) {
      // Looks at the rows with the same parent as the sort, which stand for what that query reads.
      // Each must read a small table or no table for the sort to pass; a single growing table
      // among them makes it a fault.
      const bool small = std::all_of(plan.begin(), plan.end(), [&](const PlanRow& other) {
        const std::string read = other.parent == row.parent ? table_read(sql, other.detail) : "";
        return read.empty() || kSmallTables.contains(read);
      });
      // An ORDER BY with LIMIT 1 over a growing table is the typical case: every row is sorted and
      // one is kept, where an index in that order could stop after the first.
      if (!small) faults.push_back("sorts more rows than it keeps: " + row.detail);
    }
  }
  return faults;
}

// The figures of one model call, which the scripted answers below carry in their "calls" lists.
json call_record() {
  return {{"providerId", "ardel"}, {"model", "m"},         {"mode", "text"},        {"inputTokens", 10},
          {"outputTokens", 20},    {"cacheReadTokens", 0}, {"cacheWriteTokens", 0}, {"costUsd", 0.5},
          {"latencyMs", 7},        {"ok", true},           {"error", nullptr}};
}

json script() {
  // json::array makes this a list for certain; plain braces around a single json value can be
  // taken as a copy of that value.
  const json calls = json::array({call_record()});
  // Three milestones, so the one the test adds afterwards gets id 4, which its edit, reorder,
  // delete and restore calls name.
  const json milestones = json::array({
      {{"title", "Define a limit"}, {"doneWhen", "It is written down"}, {"kind", "build"}},
      {{"title", "Prove one"}, {"doneWhen", "The proof holds"}, {"kind", "build"}},
      {{"title", "Write it up"}, {"doneWhen", ""}, {"kind", "build"}},
  });
  const json blocks = json::array({
      {{"type", "text"}, {"id", "t1"}, {"text", "A limit is where a function heads."}},
      {{"type", "quiz"},
       {"id", "q1"},
       {"question", "Is 1/x continuous at 0?"},
       {"choices", {"yes", "no"}},
       {"answer", 1}},
      {{"type", "flashcard"}, {"id", "card-1"}, {"front", "Limit"}, {"back", "Where a function heads"}},
  });
  return {
      {"rules",
       {
           {{"method", "authStart"}, {"result", json::object()}},
           {{"method", "transcribe"}, {"result", {{"text", "Quiz me"}, {"calls", calls}}}},
           {{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
           {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}},
           reading_rule("readSyllabus", calculus_syllabus("2030-05-01")),
           reading_rule("readAssignment",
                        assignment_reading("Write about limits.", "Essay",
                                           json::array({{{"label", "1"},
                                                         {"text", "Why limits?"},
                                                         {"concepts", json::array({"continuity"})}}}))),
           {{"method", "setupQuestions"},
            {"result", {{"data", {{"questions", json::array()}, {"known", json::array()}}}, {"calls", calls}}}},
           {{"method", "planAssignment"},
            {"result",
             {{"plan",
               {{"milestones", milestones},
                {"scope",
                 {{"summary", "The whole essay."},
                  {"part", "All of it"},
                  {"stack", "Python"},
                  {"time", "A week"},
                  {"inScope", json::array()},
                  {"outOfScope", json::array()}}}}},
              {"calls", calls}}}},
           {{"method", "directorStep"},
            {"result",
             {{"move",
               {{"action", "explain"},
                {"concept", "continuity"},
                {"say", "Let's start."},
                {"notebook", "- Sam likes pictures."}}},
              {"blocks", blocks},
              {"calls", calls}}}},
           {{"method", "tidyNotebook"},
            {"result", {{"calls", calls}, {"data", {{"notebook", "- Sam likes pictures."}}}}}},
           {{"method", "reflect"},
            {"result",
             {{"data", {{"did", {"limits"}}, {"nextTime", "proofs"}, {"notebook", "- tidy"}, {"plan", "p1"}}},
              {"calls", calls}}}},
           {{"method", "reviewWork"},
            {"result",
             {{"review",
               {{"notes", {{{"file", "main.py"}, {"line", 1}, {"text", "Name it."}}}},
                {"evidence", {{"status", "pass"}}}}},
              {"calls", calls}}}},
           {{"method", "generateLesson"}, {"result", {{"lesson", {{"title", "Limits"}}}, {"calls", calls}}}},
           {{"method", "pickDoodles"}, {"result", {{"data", {{"ids", {"pi"}}}}, {"calls", calls}}}},
           {{"method", "feedback"}, {"result", {{"calls", calls}}}},
       }}};
}

class QueryPlans : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the application opens its database, because registration affects only
    // connections opened later. The cast is needed since SQLite declares the parameter as a
    // function without arguments, though it calls it with three.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&trace_connection));
    // The calls in the test rely on this layout: Calc is the folder imported, essay and lab inside
    // it supply the assignments, code is linked to the first of them, and Downloads/extra.txt is a
    // file brought in from outside.
    write("Calc/syllabus.txt", "Calculus syllabus: limits and continuity.");
    write("Calc/essay/brief.txt", "Write about limits.");
    write("Calc/essay/notes.txt", "My notes on limits.");
    write("Calc/lab/sheet.txt", "Lab sheet.");
    write("code/main.py", "print('limits')\n");
    write("Downloads/extra.txt", "An extra file.");
    std::filesystem::create_directories(home_.root() / "classes");
    // Held in an optional so that it can be built here, after the folders have been filled, and
    // not together with the fixture.
    standin_.emplace(home_, script());
  }
  // Takes the same pointer as the registration; without this, connections opened by later tests in
  // the process would be traced as well. The application is local to the test body, so it is
  // already gone.
  void TearDown() override { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&trace_connection)); }

  void write(const std::string& path, const std::string& text) {
    const auto file = home_.root() / path;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // anything reads it.
    std::ofstream(file) << text;
  }
  std::string path(const std::string& relative) const { return (home_.root() / relative).string(); }

  TempHome home_;
  std::optional<StandIn> standin_;
};

TEST_F(QueryPlans, EveryStatementOfTheCommandsReadsGrowingTablesThroughAnIndex) {
  RecordingHost host;
  AppOptions options;
  options.ai.component = StandIn::executable();
  options.ai.credentials = std::make_unique<MemoryCredentialStore>();
  Application app(std::move(options));
  ASSERT_TRUE(app.setup_hook(host).has_value());
  {
    // The application is already set up, and its threads may be starting statements, so the flag
    // is changed under the lock the callback takes.
    std::lock_guard lock(recorded().mutex);
    recorded().on = true;
  }

  // The ids used in the calls are the ones a fresh database gives out in this very order, so
  // adding or moving a call can shift those after it. The imported class is 1 and the new one 2,
  // which is removed at the end; the assessment added with a null id becomes 2 and is deleted by
  // the next call.
  const json essay = {{"assignmentId", 1}};
  const json course = {{"courseId", 1}};
  // Every command of the table, in an order that gives each something to work on.
  const std::vector<std::pair<std::string, json>> calls = {
      {"account_start", {{"email", "sam@example.org"}}},
      {"account_verify", {{"email", "sam@example.org"}, {"code", "1"}}},
      {"account_status", json::object()},
      {"class_base", {{"base", path("classes")}}},
      {"import_course", {{"folder", path("Calc")}}},
      {"new_class", {{"name", "History"}, {"base", path("classes")}}},
      {"list_courses", json::object()},
      {"read_file_bytes", {{"fileId", 4}}},
      {"file_path", {{"fileId", 4}}},
      {"pdf_path", {{"fileId", 4}}},
      {"read_text_file", {{"fileId", 4}}},
      {"read_course", {{"courseId", 1}, {"force", true}}},
      {"rescan_course", course},
      {"list_assignments", course},
      {"list_files", {{"courseId", 1}, {"assignmentId", 1}}},
      {"list_files", course},
      {"course_model", course},
      {"course_doodles", course},
      {"pick_course_doodles", {{"courseId", 1}, {"library", {{{"id", "pi"}, {"tags", {"maths"}}}}}}},
      {"edit_unit",
       {{"edit",
         {{"id", 1},
          {"title", "Limits"},
          {"starts", nullptr},
          {"ends", nullptr},
          {"concepts", {"continuity", "epsilon"}}}}}},
      {"edit_assessment",
       {{"edit",
         {{"id", 1},
          {"courseId", 1},
          {"title", "Essay"},
          {"kind", "essay"},
          {"due", "2030-05-01"},
          {"weight", "30%"},
          {"assignmentId", 1}}}}},
      {"edit_assessment",
       {{"edit",
         {{"id", nullptr},
          {"courseId", 1},
          {"title", "Quiz"},
          {"kind", "quiz"},
          {"due", nullptr},
          {"weight", nullptr},
          {"assignmentId", nullptr}}}}},
      {"delete_assessment", {{"id", 2}}},
      {"inspect_paths", {{"paths", {path("Downloads/extra.txt")}}}},
      {"peek_files", {{"paths", {path("Downloads/extra.txt")}}}},
      {"read_photo", {{"path", path("Downloads/extra.txt")}}},
      {"add_course_files", {{"courseId", 1}, {"paths", {path("Downloads/extra.txt")}}}},
      {"add_assignment_files",
       {{"courseId", 1},
        {"newFolder", "project"},
        {"assignmentId", nullptr},
        {"paths", {path("Downloads/extra.txt")}},
        {"brief", nullptr}}},
      {"start_assignment_setup", {{"assignmentId", 1}, {"fresh", true}}},
      {"answer_setup", {{"assignmentId", 1}, {"questionId", "part"}, {"answer", "All of it"}}},
      {"assignment_setup", essay},
      {"plan_assignment", essay},
      {"assignment_progress", course},
      {"add_milestone",
       {{"assignmentId", 1}, {"milestone", {{"title", "Check it"}, {"doneWhen", ""}, {"kind", "build"}}}}},
      {"edit_milestone", {{"edit", {{"id", 4}, {"title", "Check it twice"}}}}},
      {"reorder_milestones", {{"assignmentId", 1}, {"ids", {1, 2, 4, 3}}}},
      {"delete_milestone", {{"id", 4}}},
      {"restore_milestone",
       {{"assignmentId", 1},
        {"milestone",
         {{"id", 4},
          {"position", 3},
          {"title", "Check it twice"},
          {"detail", ""},
          {"doneWhen", ""},
          {"kind", "build"},
          {"concepts", json::array()},
          {"status", "todo"},
          {"doneAt", nullptr}}}}},
      {"link_code_folder", {{"assignmentId", 1}, {"path", path("code")}}},
      {"code_folder", essay},
      {"make_code_folder", {{"assignmentId", 2}, {"name", "lab code"}}},
      {"start_session", {{"courseId", 1}, {"assignmentId", 1}, {"track", "assignment"}}},
      {"session_step", {{"sessionId", 1}, {"request", "What is a limit?"}, {"typed", true}}},
      {"session_event",
       {{"sessionId", 1},
        {"itemKey", "s1-1"},
        {"event", {{"type", "answer"}, {"blockId", "q1"}, {"correct", true}}}}},
      {"session_event",
       {{"sessionId", 1}, {"itemKey", "s1-1"}, {"event", {{"type", "flip"}, {"blockId", "card-1"}}}}},
      {"session_step", {{"sessionId", 1}, {"claim", true}}},
      {"session_step", {{"sessionId", 1}, {"review", true}}},
      {"session_view", {{"sessionId", 1}}},
      {"work_files", essay},
      {"work_file_text", {{"assignmentId", 1}, {"relPath", "essay/brief.txt"}}},
      {"review_work", essay},
      {"work_notes", essay},
      {"resolve_note", {{"id", 1}}},
      {"personal_notes", essay},
      {"save_personal_notes", {{"assignmentId", 1}, {"text", "Ask about epsilons."}}},
      {"open_draft", essay},
      {"open_code_editor", essay},
      {"end_session", {{"sessionId", 1}}},
      {"start_session", {{"courseId", 1}}},
      {"session_step", {{"sessionId", 2}, {"request", "Quiz me"}, {"typed", true}}},
      {"latest_session", {{"courseId", 1}, {"items", false}}},
      {"latest_session", course},
      {"due_cards", json::object()},
      {"due_cards", course},
      {"due_count", json::object()},
      {"due_count", course},
      {"review_card", {{"cardId", "card-1"}, {"rating", "good"}}},
      {"generate_lesson", {{"courseId", 1}, {"topic", "limits"}, {"assignmentId", 1}}},
      {"list_lessons", course},
      {"get_lesson", {{"id", "none"}}},
      {"restart_assignment", {{"assignmentId", 1}, {"milestoneId", 1}}},
      {"restart_assignment", {{"assignmentId", 1}, {"milestoneId", nullptr}}},
      {"unlink_code_folder", essay},
      {"send_feedback", {{"kind", "idea"}, {"text", "More pictures."}, {"meta", json::object()}}},
      {"transcribe", {{"audio", ""}, {"mime", "audio/webm"}, {"seconds", 1}}},
      {"account_sign_out", json::object()},
      {"remove_course", {{"courseId", 2}}},
  };

  Answers answers;
  std::set<std::string> run;
  for (const auto& [command, arguments] : calls) {
    // The calls go one at a time, each waiting for its answer, because later ones use rows that
    // earlier ones wrote, and two at once could give out ids in another order.
    const std::size_t before = answers.count();
    // The command's name doubles as the tag, so that a failed expectation can say which call it
    // was about.
    shell::Invocation call = answers.call(command, arguments.dump(), command);
    ASSERT_TRUE(app.invoke_dispatch(call)) << command;
    answers.wait_for(before + 1);
    run.insert(command);
  }
  // Each command runs its statements to the end; these three refuse the course's text file
  // (not a picture, not a PDF, not one to preview) after looking it up.
  const std::set<std::string> refused = {"read_file_bytes", "pdf_path", "read_photo"};
  // Fetches every answer collected so far. Commands called more than once are checked each time,
  // since the tag is looked up for each answer and not once for each name.
  for (const auto& answer : answers.wait_for(calls.size()))
    EXPECT_EQ(answer.answer.starts_with("ok:"), !refused.contains(answer.tag))
        << answer.tag << " " << answer.answer;
  // Compares the names in the table with the names run. A command added to the table fails the
  // test until a call for it is added above, so its statements cannot go unplanned.
  std::set<std::string> table;
  for (const Command& command : command_table()) table.insert(std::string(command.name));
  EXPECT_EQ(run, table) << "every command is run here";

  std::set<std::string> statements;
  {
    std::lock_guard lock(recorded().mutex);
    // Copied so that the lock is not held during planning: the callback takes the same lock, and a
    // statement started meanwhile would have to wait for it.
    statements = recorded().statements;
  }
  // Keeps the program's connection for the rest of the test, so no command that needs it may be
  // dispatched and waited for after this point.
  auto db = app.state()->db.lock();
  std::size_t planned = 0;
  for (const std::string& sql : statements) {
    if (!is_statement_to_plan(sql)) continue;
    ++planned;
    const auto plan = plan_of(*db, sql);
    // The whole plan goes into each message, since a single row rarely shows why SQLite chose it.
    std::string shown;
    for (const auto& row : plan) shown += "\n  " + row.detail;
    // Records the failure and goes on, so that one run lists the faults of every statement.
    for (const std::string& fault : faults_of(sql, plan)) ADD_FAILURE() << fault << "\n" << sql << shown;
  }
  // Guards against an empty pass: if tracing stopped working there would be no statements, hence
  // no faults, and the loop alone would succeed.
  EXPECT_GT(planned, 100u);
}

// A parent's delete (a course's, a session's, an assignment's) reaches each child table
// through an index on the child's reference, not by reading the child table whole.
TEST_F(QueryPlans, EveryReferenceLeadsAnIndexOfItsTable) {
  // Runs no commands and so needs no AI component; setting up the application is enough to create
  // the tables whose schema is read here.
  RecordingHost host;
  Application app(AppOptions{});
  ASSERT_TRUE(app.setup_hook(host).has_value());
  auto db = app.state()->db.lock();
  // Gives one row for each foreign key, not for each column: a key over columns a and b comes out
  // as "a,b". The name from is quoted because it is an SQL keyword.
  db::Statement references = db->prepare(
      "SELECT m.name, group_concat(k.\"from\", ',') FROM sqlite_master m, pragma_foreign_key_list(m.name) k"
      " WHERE m.type = 'table' GROUP BY m.name, k.id");
  while (references.step()) {
    const auto table = references.get<std::string>(0);
    const auto columns = references.get<std::string>(1);
    if (kSmallTables.contains(table)) continue;
    bool indexed = false;
    // Partial indexes are left out because they hold only some of the child rows, so SQLite cannot
    // find every child of a deleted parent through one.
    db::Statement indexes = db->prepare("SELECT name FROM pragma_index_list(?1) WHERE partial = 0");
    indexes.bind_all(table);
    while (indexes.step() && !indexed) {
      // Reads as many leading columns of the index as the key has, which is its commas plus one.
      // For the key "a", an index on (a, b) gives "a" and fits, while one on (b, a) gives "b" and
      // does not.
      const std::string leading = db->query_value<std::string>(
          "SELECT COALESCE(group_concat(name, ','), '') FROM"
          " (SELECT name FROM pragma_index_info(?1) ORDER BY seqno LIMIT ?2)",
          indexes.get<std::string>(0),
          static_cast<std::int64_t>(std::count(columns.begin(), columns.end(), ',') + 1));
      indexed = leading == columns;
    }
    // An INTEGER PRIMARY KEY is the row's own key and has no entry in the index list, so the
    // primary key is compared separately. Here the whole key must equal the reference's columns;
    // leading with them is not enough. COALESCE turns the null of a table without a primary key
    // into empty text.
    const bool is_key =
        db->query_value<std::string>(
            "SELECT COALESCE(group_concat(name, ','), '') FROM (SELECT name FROM pragma_table_info(?1)"
            " WHERE pk > 0 ORDER BY pk)",
            table) == columns;
    EXPECT_TRUE(indexed || is_key) << table << "(" << columns << ")";
  }
}

}  // namespace
}  // namespace ardel::testing
