// The milestone and progress commands through the headless runner, call after call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "db/db.hpp"
#include "invoke/invoke_session.hpp"
#include "support/answer_table.hpp"
#include "support/standin.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends commands one after another to the headless runner and compares the answers, then in
// several tests opens the database to see what was stored. The rows of one expect_answers table
// share a session, so ids and state from earlier rows decide what later ones expect. The
// constructor lays out a Biology folder with two assignments, and import_course has to be answered
// before ids 1 (essay) and 2 (lab) can be used. The database is opened after finish() has ended
// the session.
class AssignmentCommandsTest : public AnswerTableTest {
 protected:
  AssignmentCommandsTest() {
    fs::create_directories(folder / "essay");
    fs::create_directories(folder / "lab");
    std::ofstream(folder / "essay" / "brief.txt") << "Write an essay.";
    std::ofstream(folder / "lab" / "brief.txt") << "Run the lab.";
  }

  // Declared ahead of folder, whose initialiser reads home.root(); members are initialised in this
  // order, and both are ready when the constructor body writes the files.
  TempHome home;
  fs::path folder = home.root() / "Biology";
};

// Milestones are given in two accepted shapes: an object, where a title is enough, and an array
// whose items are taken in the order title, detail, doneWhen, kind, concepts.
TEST_F(AssignmentCommandsTest, MilestonesAreAddedEditedReorderedAndCounted) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const json progress = call("assignment_progress", {{"courseId", 1}});
  const auto entry = [](int id, const char* status, int done, int total, json current) {
    return json{{"assignmentId", id}, {"status", status}, {"done", done}, {"total", total}, {"current", current}};
  };
  const int imported = session.send(call("import_course", {{"folder", folder.string()}}));
  ASSERT_TRUE(session.answer(imported).value().contains("ok"));
  // Ids are handed out as 1, 2, 3, and the refused blank title and unknown assignment use none up,
  // so Submit becomes 4. After milestone 2 is done and 1 is skipped, progress reads done 1 of 2: a
  // skipped milestone drops out of the total and Revise is current. The new order puts 3 before 1,
  // 2 is deleted (a second delete still answers ok), and restarting at milestone 1 opens it again,
  // giving 0 of 3 with Revise still current by position. The last row names ids of assignment 1
  // under assignment 2 and answers ok.
  expect_answers(
      session,
      {
          {progress, ok({entry(1, "new", 0, 0, nullptr), entry(2, "new", 0, 0, nullptr)})},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "  Outline\n"}}}}), ok(1)},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "Draft"}, {"kind", "write"}}}}),
           ok(2)},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {"Revise", "", "", "build", {"style"}}}}),
           ok(3)},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", " \t"}}}}),
           error("bad_request", "Give the milestone a name.")},
          {call("add_milestone", {{"assignmentId", 9}, {"milestone", {{"title", "x"}}}}),
           error("server", "FOREIGN KEY constraint failed")},
          {call("edit_milestone", {{"edit", {{"id", 2}, {"status", "done"}}}}), ok(nullptr)},
          {call("edit_milestone",
                {{"edit", {{"id", 1}, {"title", " "}, {"detail", " d "}, {"status", "skipped"}}}}),
           ok(nullptr)},
          {progress, ok({entry(1, "new", 1, 2, "Revise"), entry(2, "new", 0, 0, nullptr)})},
          {call("reorder_milestones", {{"assignmentId", 1}, {"ids", {3, 1}}}), ok(nullptr)},
          {call("delete_milestone", {{"id", 2}}), ok(nullptr)},
          {call("delete_milestone", {{"id", 2}}), ok(nullptr)},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "Submit"}}}}), ok(4)},
          {call("restart_assignment", {{"assignmentId", 1}, {"milestoneId", 1}}), ok(nullptr)},
          {progress, ok({entry(1, "new", 0, 3, "Revise"), entry(2, "new", 0, 0, nullptr)})},
          {call("restart_assignment", {{"assignmentId", 7}}), error("not_found", "No such assignment")},
          {call("restart_assignment", {{"assignmentId", 2}, {"milestoneId", 1}}),
           error("not_found", "No such milestone")},
          {call("restart_assignment", {{"assignmentId", 1}, {"milestoneId", nullptr}}), ok(nullptr)},
          {call("reorder_milestones", {{"assignmentId", 2}, {"ids", {1, 3, 4}}}), ok(nullptr)},
      });
  EXPECT_EQ(session.finish(), 0);

  auto database = db::open_app_database(db::app_data_folder().value()).value();
  auto guard = database.lock();
  db::Statement rows = guard->prepare(
      "SELECT title || '@' || position || ':' || status || ':' || detail || ':' || kind || ':' || concepts"
      " FROM milestones ORDER BY position, id");
  std::vector<std::string> stored;
  while (rows.step()) stored.push_back(rows.get<std::string>(0));
  // Outline kept its title because the blank one in the edit was ignored, while its detail was
  // trimmed from " d " to d. Kind falls back to build and concepts to an empty list, stored as
  // JSON text. Had the reorder under assignment 2 touched these rows, Outline would be at 0 and
  // Revise at 1.
  EXPECT_EQ(stored, (std::vector<std::string>{"Revise@0:todo::build:[\"style\"]", "Outline@1:todo:d:build:[]",
                                              "Submit@2:todo::build:[]"}));
}

// The milestone as the page sends it back to Undo a deletion: only its id is read.
json sent_milestone(std::int64_t id, std::int64_t position, const char* status, json done_at) {
  // The full set of fields is needed although their values don't count: restore_milestone with a
  // bare id is refused for the field position.
  return json{{"id", id},
              {"position", position},
              {"title", "Sent"},
              {"detail", ""},
              {"doneWhen", ""},
              {"kind", "build"},
              {"concepts", json::array()},
              {"status", status},
              {"doneAt", std::move(done_at)}};
}

// Each milestone as "id:title@position", in plan order, per assignment.
std::vector<std::string> stored_plan(std::int64_t assignment_id) {
  auto database = db::open_app_database(db::app_data_folder().value()).value();
  auto guard = database.lock();
  db::Statement rows = guard->prepare(
      "SELECT id || ':' || title || '@' || position FROM milestones WHERE assignment_id = ?1 ORDER BY position, "
      "id");
  rows.bind_all(assignment_id);
  std::vector<std::string> stored;
  while (rows.step()) stored.push_back(rows.get<std::string>(0));
  return stored;
}

TEST_F(AssignmentCommandsTest, ADeletedMilestoneIsRestoredWithItsIdPlaceTextsAndState) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const int imported = session.send(call("import_course", {{"folder", folder.string()}}));
  ASSERT_TRUE(session.answer(imported).value().contains("ok"));
  // Sent with another place, texts and state than it had: the row as deleted comes back.
  const json restore =
      call("restore_milestone", {{"assignmentId", 1}, {"milestone", sent_milestone(2, 9, "skipped", 1700000000)}});
  // restore is sent twice: the first puts Draft back, the second finds id 2 in the plan again and
  // is refused instead of adding a copy. An unknown assignment takes precedence over the unknown
  // id 7, and a milestone without position is turned away while its arguments are parsed, hence
  // the plain err string in place of an error kind.
  expect_answers(
      session,
      {
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "Outline"}}}}), ok(1)},
          {call("add_milestone",
                {{"assignmentId", 1}, {"milestone", {"Draft", "", "It is handed in", "write", {"style"}}}}),
           ok(2)},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "Revise"}}}}), ok(3)},
          {call("edit_milestone", {{"edit", {{"id", 2}, {"status", "done"}}}}), ok(nullptr)},
          {call("delete_milestone", {{"id", 2}}), ok(nullptr)},
          {restore, ok(nullptr)},
          {restore, error("bad_request", "That milestone is already in the plan.")},
          {call("restore_milestone", {{"assignmentId", 9}, {"milestone", sent_milestone(7, 0, "todo", nullptr)}}),
           error("not_found", "No such assignment")},
          {call("restore_milestone", {{"assignmentId", 1}, {"milestone", {{"id", 7}}}}),
           {{"err", "invalid args `milestone` for command `restore_milestone`: missing field `position`"}}},
      });
  EXPECT_EQ(session.finish(), 0);

  auto database = db::open_app_database(db::app_data_folder().value()).value();
  auto guard = database.lock();
  // done_at depends on when the test runs, so the query reduces it to 1 or 0.
  db::Statement rows = guard->prepare(
      "SELECT id || ':' || title || '@' || position || ':' || status || ':' || (done_at IS NOT NULL) || ':' ||"
      " done_when || ':' || kind || ':' || concepts FROM milestones WHERE assignment_id = 1 ORDER BY position, "
      "id");
  std::vector<std::string> stored;
  while (rows.step()) stored.push_back(rows.get<std::string>(0));
  // Draft is back at 1 and done, not at the 9 and skipped that were sent, with done_when and
  // concepts as first added.
  EXPECT_EQ(stored, (std::vector<std::string>{"1:Outline@0:todo:0::build:[]",
                                              "2:Draft@1:done:1:It is handed in:write:[\"style\"]",
                                              "3:Revise@2:todo:0::build:[]"}));
}

// Only a milestone deleted from this assignment a moment ago can be put back; any other id
// is refused and uses nothing up, so milestones are still added afterwards.
TEST_F(AssignmentCommandsTest, OnlyAMilestoneDeletedFromThisAssignmentIsPutBack) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const int imported = session.send(call("import_course", {{"folder", folder.string()}}));
  ASSERT_TRUE(session.answer(imported).value().contains("ok"));
  const json refused =
      error("bad_request", "That milestone can't be put back: only one just deleted from this plan can.");
  const auto restore = [](std::int64_t assignment_id, std::int64_t id) {
    return call("restore_milestone",
                {{"assignmentId", assignment_id}, {"milestone", sent_milestone(id, 0, "todo", nullptr)}});
  };
  // Milestone 2 belonged to assignment 2, so asking for it under 1 is refused, and the refusal
  // leaves the deletion on record: the last row still restores it. The largest 64-bit id matters
  // because SQLite normally picks a new id one above the highest in the table; had a row been
  // stored under it, the next add couldn't have answered 3.
  expect_answers(session,
                 {
                     {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "Outline"}}}}), ok(1)},
                     {call("add_milestone", {{"assignmentId", 2}, {"milestone", {{"title", "Measure"}}}}), ok(2)},
                     {call("delete_milestone", {{"id", 2}}), ok(nullptr)},
                     {restore(1, 2), refused},
                     {restore(1, 0), refused},
                     {restore(1, -5), refused},
                     {restore(1, 99), refused},
                     {restore(1, std::numeric_limits<std::int64_t>::max()), refused},
                     {call("add_milestone", {{"assignmentId", 1}, {"milestone", {{"title", "Draft"}}}}), ok(3)},
                     {restore(2, 2), ok(nullptr)},
                 });
  EXPECT_EQ(session.finish(), 0);
  // Draft sits at 1 with id 3, so the five refused restores left neither a row nor a gap in the
  // positions.
  EXPECT_EQ(stored_plan(1), (std::vector<std::string>{"1:Outline@0", "3:Draft@1"}));
  EXPECT_EQ(stored_plan(2), (std::vector<std::string>{"2:Measure@0"}));
}

// Undo puts a milestone back before the one it came before, after the plan was reordered,
// or at its old place when that one is gone too; the positions run 0..n-1.
TEST_F(AssignmentCommandsTest, UndoPutsAMilestoneBackWhereItWasAfterChanges) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const int imported = session.send(call("import_course", {{"folder", folder.string()}}));
  ASSERT_TRUE(session.answer(imported).value().contains("ok"));
  const auto add = [](std::int64_t assignment_id, const char* title) {
    return call("add_milestone", {{"assignmentId", assignment_id}, {"milestone", {{"title", title}}}});
  };
  // The position sent is 1 for whichever milestone is restored, so Draft ending at 0 and Write up
  // at 2 can't have come from the request.
  const auto restore = [](std::int64_t assignment_id, std::int64_t id) {
    return call("restore_milestone",
                {{"assignmentId", assignment_id}, {"milestone", sent_milestone(id, 1, "todo", nullptr)}});
  };
  const auto remove = [](std::int64_t id) { return call("delete_milestone", {{"id", id}}); };
  // In assignment 1, Draft (2) stood before Final (3). After the reorder the plan is Final,
  // Outline, so Draft goes in ahead of Final and becomes 0. In assignment 2, Measure (5) stood
  // before Write up (6), which stood before Hand in (7). When 5 is restored 6 is gone as well, so
  // it takes its old place 1, giving Plan, Measure, Hand in; then 6 finds 7 and goes in before it
  // at 2.
  expect_answers(session, {
                              {add(1, "Outline"), ok(1)},
                              {add(1, "Draft"), ok(2)},
                              {add(1, "Final"), ok(3)},
                              {remove(2), ok(nullptr)},
                              {call("reorder_milestones", {{"assignmentId", 1}, {"ids", {3, 1}}}), ok(nullptr)},
                              {restore(1, 2), ok(nullptr)},
                              {add(2, "Plan"), ok(4)},
                              {add(2, "Measure"), ok(5)},
                              {add(2, "Write up"), ok(6)},
                              {add(2, "Hand in"), ok(7)},
                              {remove(5), ok(nullptr)},
                              {remove(6), ok(nullptr)},
                              {restore(2, 5), ok(nullptr)},
                              {restore(2, 6), ok(nullptr)},
                          });
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(stored_plan(1), (std::vector<std::string>{"2:Draft@0", "3:Final@1", "1:Outline@2"}));
  EXPECT_EQ(stored_plan(2), (std::vector<std::string>{"4:Plan@0", "5:Measure@1", "6:Write up@2", "7:Hand in@3"}));
}

TEST_F(AssignmentCommandsTest, AnAssignmentIsSetUpAnsweredAndPlannedThroughTheComponent) {
  const json call_record = {
      {"providerId", "ardel"}, {"model", "m"},         {"mode", "text"},        {"inputTokens", 1},
      {"outputTokens", 2},     {"cacheReadTokens", 0}, {"cacheWriteTokens", 0}, {"costUsd", nullptr},
      {"latencyMs", 3},        {"ok", true},           {"error", nullptr}};
  // choices is left out here, while the expected question further down has it as an empty list,
  // filled in on the way.
  const json questions = {{{"id", "q1"}, {"text", "Which language?"}, {"kind", "text"}, {"required", true}}};
  StandIn standin(
      home,
      {{"rules",
        {{{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
         {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}},
         {{"method", "setupQuestions"},
          {"result", {{"data", {{"questions", questions}, {"known", json::array()}}}, {"calls", {call_record}}}}},
         {{"method", "planAssignment"},
          {"result",
           {{"plan",
             {{"milestones", {{{"title", "Write it"}, {"doneWhen", "It runs"}}}}, {"scope", {{"parts", 1}}}}},
            {"calls", {call_record}}}}}}}});
  InvokeSession session({"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
  ASSERT_TRUE(session.started());
  const int imported = session.send(call("import_course", {{"folder", folder.string()}}));
  ASSERT_TRUE(session.answer(imported).value().contains("ok"));
  // Signing in comes before setup because the planner needs access: the token from the authVerify
  // rule turns up below as the planner's secret.
  const int verified = session.send(call("account_verify", {{"email", "sam@example.org"}, {"code", "1"}}));
  ASSERT_TRUE(session.answer(verified).value().contains("ok"));

  const json question = {
      {"id", "q1"}, {"text", "Which language?"}, {"kind", "text"}, {"choices", json::array()}, {"required", true}};
  // Builds the complete setup answer around the parts that change. answers is an object keyed by
  // question id, scope is null until a plan exists, and milestones stays empty until then.
  const auto state = [&](const char* status, json answers, json scope, json milestones) {
    return ok({{"assignmentId", 1},
               {"status", status},
               {"questions", {question}},
               {"answers", std::move(answers)},
               {"scope", std::move(scope)},
               {"milestones", std::move(milestones)}});
  };
  const json setup = call("assignment_setup", {{"assignmentId", 1}});
  const json plan = call("plan_assignment", {{"assignmentId", 1}});
  // Before setup the read answers null, while planning and answering are refused. Once the
  // question is there, planning is held back until the required q1 is answered; " Go " is stored
  // trimmed. An answer for q2, which isn't among the questions, is accepted, and leaving answer
  // out stores null. Starting again with fresh false returns the same answers without asking the
  // component. The last row shows that planning also set the assignment's status and that its new
  // milestone counts towards progress.
  expect_answers(
      session,
      {
          {setup, ok(nullptr)},
          {plan, error("not_found", "This assignment isn't set up yet.")},
          {call("answer_setup", {{"assignmentId", 1}, {"questionId", "q1"}, {"answer", "C"}}),
           error("not_found", "This assignment isn't set up yet.")},
          {call("start_assignment_setup", {{"assignmentId", 1}, {"fresh", false}}),
           state("answering", json::object(), nullptr, json::array())},
          {plan, error("bad_request", "I still need an answer to \"Which language?\"")},
          {call("answer_setup", {{"assignmentId", 1}, {"questionId", "q1"}, {"answer", " Go "}}), ok(nullptr)},
          {call("answer_setup", {{"assignmentId", 1}, {"questionId", "q2"}}), ok(nullptr)},
          {setup, state("answering", {{"q1", "Go"}, {"q2", nullptr}}, nullptr, json::array())},
          {call("start_assignment_setup", {{"assignmentId", 1}, {"fresh", false}}),
           state("answering", {{"q1", "Go"}, {"q2", nullptr}}, nullptr, json::array())},
          {call("start_assignment_setup", {{"assignmentId", 9}, {"fresh", true}}),
           error("not_found", "No such assignment")},
          {plan, state("planned", {{"q1", "Go"}, {"q2", nullptr}}, {{"parts", 1}},
                       {{{"id", 1},
                         {"position", 0},
                         {"title", "Write it"},
                         {"detail", ""},
                         {"doneWhen", "It runs"},
                         {"kind", "build"},
                         {"concepts", json::array()},
                         {"status", "todo"},
                         {"doneAt", nullptr}}})},
          {call("assignment_progress", {{"courseId", 1}}),
           ok({{{"assignmentId", 1}, {"status", "planned"}, {"done", 0}, {"total", 1}, {"current", "Write it"}},
               {{"assignmentId", 2}, {"status", "new"}, {"done", 0}, {"total", 0}, {"current", nullptr}}})},
      });
  EXPECT_EQ(session.finish(), 0);

  std::vector<json> sent;
  // Sign-in uses the same component, so the list is narrowed to the two planning methods before
  // they are counted.
  for (const json& request : standin.requests())
    if (request["method"] == "setupQuestions" || request["method"] == "planAssignment") sent.push_back(request);
  ASSERT_EQ(sent.size(), 2u);  // the second setup was a read, the unknown assignment sent nothing
  // Taken from the first request and reused as the expected value in both full comparisons, which
  // pins the two requests to the same planner settings without spelling out its other fields.
  const json planner = sent[0]["params"]["planner"];
  EXPECT_EQ(planner["access"]["secret"], "tok-1");
  EXPECT_EQ(planner["model"], "claude-haiku-5-5");
  EXPECT_EQ(planner["effort"], "medium");
  // The summary is null and the lists are empty because the course was imported but never read;
  // the file text is what the fixture's constructor wrote.
  const json context = {{"course", "Biology"},
                        {"assignment", {{"name", "essay"}, {"summary", nullptr}, {"questions", json::array()}}},
                        {"files", {{{"name", "brief.txt"}, {"text", "Write an essay."}}}},
                        {"concepts", json::array()},
                        {"units", json::array()}};
  EXPECT_EQ(sent[0]["params"], (json{{"planner", planner}, {"input", context}}));
  // The plan request carries the same context plus the answers, where q2 is absent: its answer is
  // null and it matches no question. done is empty as no milestone exists yet.
  json plan_input = context;
  plan_input["answers"] = {{{"id", "q1"}, {"question", "Which language?"}, {"answer", "Go"}}};
  plan_input["done"] = json::array();
  EXPECT_EQ(sent[1]["params"], (json{{"planner", planner}, {"judge", nullptr}, {"input", plan_input}}));

  auto database = db::open_app_database(db::app_data_folder().value()).value();
  auto guard = database.lock();
  db::Statement rows = guard->prepare("SELECT route || '/' || purpose FROM model_calls ORDER BY id");
  std::vector<std::string> ledger;
  while (rows.step()) ledger.push_back(rows.get<std::string>(0));
  // The refused plan attempts made no model call, so two rows remain, one for the questions and
  // one for the plan, under the same purpose.
  EXPECT_EQ(ledger, (std::vector<std::string>{"director/setup", "director/setup"}));
}

// No course is imported here: these calls fail on the shape of their arguments before any
// assignment is looked up, which is why the answers are err strings without a kind.
TEST_F(AssignmentCommandsTest, IllFormedArgumentsAreRefusedByTheBridge) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const auto invalid = [](const char* key, const char* command, const std::string& why) {
    return json{{"err", std::string("invalid args `") + key + "` for command `" + command + "`: " + why}};
  };
  // An absent milestone and a null one give different messages. Values aren't converted: the
  // string "2" in a list of ids and 1.5 as milestoneId are both refused, though restart_assignment
  // does accept null for milestoneId.
  expect_answers(
      session,
      {
          {call("add_milestone", {{"assignmentId", 1}}),
           invalid("milestone", "add_milestone", "command add_milestone missing required key milestone")},
          {call("add_milestone", {{"assignmentId", 1}, {"milestone", nullptr}}),
           invalid("milestone", "add_milestone", "invalid type: null, expected struct NewMilestone")},
          {call("edit_milestone", {{"edit", {{"id", 1}, {"status", 3}}}}),
           invalid("edit", "edit_milestone", "invalid type: integer `3`, expected a string")},
          {call("reorder_milestones", {{"assignmentId", 1}, {"ids", {1, "2"}}}),
           invalid("ids", "reorder_milestones", "invalid type: string \"2\", expected i64")},
          {call("restart_assignment", {{"assignmentId", 1}, {"milestoneId", 1.5}}),
           invalid("milestoneId", "restart_assignment", "invalid type: floating point `1.5`, expected i64")},
      });
}

}  // namespace
}  // namespace ardel::testing
