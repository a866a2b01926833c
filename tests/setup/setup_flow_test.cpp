// Setup questions, answers and planning through the scripted AI component: the exact
// requests, the stored rows, and replies that must leave the setup as it was.

#include <gtest/gtest.h>

#include "course/reading_fixture.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

using testing::call_json;
using testing::CourseAiTest;

// "a" is a required choice; "b" leaves out choices and required, so the tests also cover what
// absent fields read as.
const Json kQuestions = {
    {{"id", "a"}, {"text", "Which language?"}, {"kind", "choice"}, {"choices", {"C", "Go"}}, {"required", true}},
    {{"id", "b"}, {"text", "Anything else?"}, {"kind", "text"}}};

// Scripts a reply to setupQuestions that also reports one call. Reported calls end up in the
// ledger, which the tests count.
Json setup_rule(Json data, int times = 1) {
  return {{"method", "setupQuestions"},
          {"times", times},
          {"result", {{"data", std::move(data)}, {"calls", {call_json()}}}}};
}
// Scripts a planning reply with two reported calls, the second for the judge, so one plan adds two
// ledger entries.
Json plan_rule(Json plan) {
  return {{"method", "planAssignment"},
          {"result", {{"plan", std::move(plan)}, {"calls", {call_json(), call_json("judge")}}}}};
}

// Fixture for the setup flow around one assignment. The helpers start, answer and plan through the
// public functions; stored() and context() give the tests something to compare rows and requests
// with.
class SetupFlowTest : public CourseAiTest {
 protected:
  std::int64_t essay = 0;

  SetupFlowTest() {
    add_file("essay/brief.txt", "Write a program.");
    essay = assignment_id("essay");
  }
  // Runs the task on the workers and hands back its result, so a test reads as plain sequential
  // steps. With fresh set, questions are asked again even if a setup is stored.
  Expected<SetupState, AiError> start(AiProcess& ai, bool fresh) {
    return workers.run(start_assignment_setup(database, ai, essay, fresh));
  }
  Expected<SetupState, AiError> plan(AiProcess& ai) { return workers.run(plan_assignment(database, ai, essay)); }
  // Needs no AI link: an answer is written straight to the database.
  Expected<Unit, AiError> answer(const std::string& id, const std::optional<std::string>& text) {
    return answer_setup_question(database, essay, id, text);
  }
  //! Every stored row of the assignment's setup and milestones, as text.
  std::string stored() {
    return run_sql([&](db::Connection& sql) {
      std::string rows;
      // In SQL, joining text with NULL gives NULL, so scope and planned_at, which are unset before
      // planning, are replaced by the word. updated_at is included so that a rewrite with equal
      // contents can show up as well.
      db::Statement setup = sql.prepare(
          "SELECT questions || '|' || known || '|' || answers || '|' || COALESCE(scope, 'NULL') || '|' ||"
          " COALESCE(planned_at, 'NULL') || '|' || updated_at FROM assignment_setup");
      while (setup.step()) rows += setup.get<std::string>(0) + "\n";
      db::Statement milestones =
          sql.prepare("SELECT id || ':' || position || ':' || title || ':' || status FROM milestones ORDER BY id");
      while (milestones.step()) rows += milestones.get<std::string>(0) + "\n";
      return rows;
    });
  }
  // The assignment's context as the requests are expected to carry it, built from the database at
  // the moment of the call. Call it before anything changes that the comparison should not see.
  Json context() {
    return run_sql([&](db::Connection& sql) { return assignment_context(sql, essay).value(); });
  }
  Json access(AiProcess& ai, std::string_view route) { return route_access(ai, route).value(); }
  //! A link whose requests give up after a short wait, for silent replies.
  std::unique_ptr<AiProcess> impatient_link(const std::vector<Json>& rules) {
    // The link made here is dropped; the call is for setting up the scripted rules. The process
    // returned is a second one with a wait of 400 ms, and it needs the session key saved in its
    // own credentials.
    link(rules);
    auto ai = std::make_unique<AiProcess>(testing::standin_options(std::chrono::milliseconds(400)));
    EXPECT_TRUE(save_session_key(ai->credentials(), kSessionUser, "token-1"));
    return ai;
  }
};

TEST_F(SetupFlowTest, QuestionsAreAskedStoredAndReadBackOnce) {
  auto ai = link({setup_rule({{"questions", kQuestions}, {"known", {"C is taught"}}})});
  const auto state = start(*ai, false);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->status, "answering");
  ASSERT_EQ(state->questions.size(), 2u);
  EXPECT_EQ(state->questions[0], (Question{"a", "Which language?", "choice", {"C", "Go"}, true}));
  // Missing choices read as an empty list and a missing required as false.
  EXPECT_EQ(state->questions[1], (Question{"b", "Anything else?", "text", {}, false}));
  EXPECT_EQ(state->answers, Json::object());
  EXPECT_TRUE(state->scope.is_null());

  const auto sent = requests("setupQuestions");
  ASSERT_EQ(sent.size(), 1u);
  // Compares the whole request, so an extra or missing member fails the test too.
  EXPECT_EQ(sent[0], (Json{{"planner", access(*ai, "director")}, {"input", context()}}));
  EXPECT_EQ(ledger(), std::vector<std::string>{"director/setup"});
  // The searched part covers known, answers, scope and planned_at in the order stored() joins
  // them: answers start as an empty object and the last two are unset.
  EXPECT_NE(stored().find(R"(|["C is taught"]|{}|NULL|NULL|)"), std::string::npos) << stored();

  // A stored setup is only read back: nothing is sent, nothing recorded.
  const auto again = start(*ai, false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->questions, state->questions);
  EXPECT_EQ(requests("setupQuestions").size(), 1u);
  EXPECT_EQ(ledger().size(), 1u);
}

TEST_F(SetupFlowTest, AnswersAreTrimmedBlankIsNullAndAFreshSetupKeepsRecurringIds) {
  // The rules answer the two starts in turn. The second set of questions keeps the id "a" with a
  // new text and kind, drops "b" and adds "c".
  auto ai = link({setup_rule({{"questions", kQuestions}}),
                  setup_rule({{"questions",
                               {{{"id", "a"}, {"text", "Language?"}, {"kind", "text"}},
                                {{"id", "c"}, {"text", "New?"}, {"kind", "text"}}}}})});
  ASSERT_TRUE(start(*ai, true));
  ASSERT_TRUE(answer("a", "  Go \n"));
  ASSERT_TRUE(answer("b", "  "));
  ASSERT_TRUE(answer("zzz", "not asked, kept"));
  auto state = run_sql([&](db::Connection& sql) { return setup_state(sql, essay); });
  // A blank answer is stored as null, not removed, and an id that was never asked is stored like
  // the others.
  EXPECT_EQ(state->answers, (Json{{"a", "Go"}, {"b", nullptr}, {"zzz", "not asked, kept"}}));

  const auto fresh = start(*ai, true);
  ASSERT_TRUE(fresh);
  // Answers are carried over by id alone: "a" stays although its question changed, while "b" and
  // "zzz" go because the new questions don't have them.
  EXPECT_EQ(fresh->answers, (Json{{"a", "Go"}}));
  EXPECT_EQ(fresh->questions.at(1).id, "c");
  EXPECT_EQ(requests("setupQuestions").size(), 2u);
}

TEST_F(SetupFlowTest, AnsweringWithoutASetupIsRefusedAndStoresNothing) {
  // An answer needs an existing setup row; it must not create one, as the empty stored text below
  // confirms.
  EXPECT_EQ(answer("a", "Go").error(), new_ai_error("not_found", "This assignment isn't set up yet."));
  EXPECT_EQ(stored(), "");
  EXPECT_FALSE(run_sql([&](db::Connection& sql) { return setup_state(sql, essay); }));
}

TEST_F(SetupFlowTest, RepliesThatDoNotFitLeaveTheSetupAsItWas) {
  // Four replies whose data has the wrong shape, then two errors reported by the component. The
  // shape errors become "invalid_output"; the reported ones keep their kind and message. A reply
  // that is a bare text fails like one without questions, since no list is found in it.
  const struct {
    Json rule;
    std::string kind;
    std::string message;
  } cases[] = {
      {setup_rule({{"known", Json::array()}}), "invalid_output", "invalid type: null, expected a sequence"},
      {setup_rule({{"questions", {{{"text", "t"}, {"kind", "k"}}}}}), "invalid_output", "missing field `id`"},
      {setup_rule({{"questions", {{{"id", 1}, {"text", "t"}, {"kind", "k"}}}}}), "invalid_output",
       "invalid type: integer `1`, expected a string"},
      {setup_rule(Json("questions")), "invalid_output", "invalid type: null, expected a sequence"},
      {{{"method", "setupQuestions"},
        {"error", {{"kind", "rate_limit"}, {"message", "Slow down."}, {"calls", {call_json()}}}}},
       "rate_limit",
       "Slow down."},
      {{{"method", "setupQuestions"}, {"error", {{"kind", "auth"}, {"message", "Sign in again."}}}},
       "auth",
       "Sign in again."},
  };
  // Starts from a setup with an answer, so a refused reply that wiped or replaced it would change
  // the stored text.
  auto first = link({setup_rule({{"questions", kQuestions}})});
  ASSERT_TRUE(start(*first, true));
  ASSERT_TRUE(answer("a", "Go"));
  const std::string before = stored();
  std::size_t recorded = ledger().size();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.rule.dump());
    // Each case gets a new link with one rule, so a reply can't be taken from an earlier case.
    auto ai = link({each.rule});
    const auto refused = start(*ai, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, each.kind);
    EXPECT_EQ(refused.error().message, each.message);
    EXPECT_EQ(stored(), before);
    // The sign-in error is the one case that reports no calls.
    if (each.kind != "auth") ++recorded;  // the calls reported are recorded all the same
    EXPECT_EQ(ledger().size(), recorded);
  }
  // A rule with neither result nor error is never answered, so the request runs into the short
  // wait and ends as "network".
  auto silent = impatient_link({{{"method", "setupQuestions"}}});
  EXPECT_EQ(start(*silent, true).error().kind, "network");
  EXPECT_EQ(stored(), before);
}

// Adds what planning needs first: a setup with its required question answered, and milestones in
// chosen states.
class PlanTest : public SetupFlowTest {
 protected:
  std::unique_ptr<AiProcess> set_up_and_answer(std::vector<Json> plan_rules) {
    // The question rule is put in front because the start is sent before any plan. Only "a" gets
    // an answer; "b" is optional and stays open, which planning has to accept.
    plan_rules.insert(plan_rules.begin(), setup_rule({{"questions", kQuestions}}));
    auto ai = link(plan_rules);
    EXPECT_TRUE(start(*ai, true));
    EXPECT_TRUE(answer("a", "Go"));
    return ai;
  }
  std::vector<std::string> milestones() {
    std::vector<std::string> seen;
    for (const Milestone& each : run_sql([&](db::Connection& sql) { return list_milestones(sql, essay); }))
      seen.push_back(each.title + "@" + std::to_string(each.position) + ":" + each.status);
    return seen;
  }
  void add_milestone(const std::string& title, const std::string& status) {
    run_sql([&](db::Connection& sql) {
      const std::int64_t id = append_milestone(sql, essay, NewMilestone{title, "", "when " + title, "build", {}});
      return sql.execute("UPDATE milestones SET status = ?2 WHERE id = ?1", id, status);
    });
  }
};

TEST_F(PlanTest, APlanReplacesTheUnfinishedMilestonesAfterTheDoneOnes) {
  // The reply mixes padded texts with missing members, and the milestones added below take
  // positions 0 to 3: Read, Old, Gone, Sketch.
  auto ai = set_up_and_answer({plan_rule({{"milestones",
                                           {{{"title", " Parse \t"}, {"kind", " build "}},
                                            {{"title", "Test"}, {"detail", " d "}, {"concepts", {"io"}}}}},
                                          {"scope", {{"files", 3}}}})});
  add_milestone("Read", "done");
  add_milestone("Old", "todo");
  add_milestone("Gone", "skipped");
  add_milestone("Sketch", "done");
  // Built before planning, from the same state the request is made in. The unanswered question is
  // sent with a null answer instead of being left out, and of the four milestones just the two
  // done ones are listed.
  const Json expected_input = [&] {
    Json input = context();
    input["answers"] = {{{"id", "a"}, {"question", "Which language?"}, {"answer", "Go"}},
                        {{"id", "b"}, {"question", "Anything else?"}, {"answer", nullptr}}};
    input["done"] = {{{"title", "Read"}, {"doneWhen", "when Read"}},
                     {{"title", "Sketch"}, {"doneWhen", "when Sketch"}}};
    return input;
  }();

  const auto state = plan(*ai);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->status, "planned");
  EXPECT_EQ(state->scope, (Json{{"files", 3}}));
  EXPECT_EQ(milestones(),
            (std::vector<std::string>{"Read@0:done", "Sketch@3:done", "Parse@4:todo", "Test@5:todo"}));
  // As when appending, the kind keeps its blanks while title and detail are trimmed.
  EXPECT_EQ(state->milestones.at(2).kind, " build ");
  EXPECT_EQ(state->milestones.at(3).detail, "d");
  EXPECT_EQ(state->milestones.at(3).concepts, std::vector<std::string>{"io"});

  const auto sent = requests("planAssignment");
  ASSERT_EQ(sent.size(), 1u);
  // The judge is null because this assignment has no questions of its own stored; the next test
  // shows the other case.
  EXPECT_EQ(sent[0], (Json{{"planner", access(*ai, "director")}, {"judge", nullptr}, {"input", expected_input}}));
  EXPECT_EQ(ledger(), (std::vector<std::string>{"director/setup", "director/setup", "judge/setup"}));
}

TEST_F(PlanTest, ReadQuestionsBringTheJudgeAndAMissingScopeIsNull) {
  // These are the questions read from the assignment itself, not the setup questions put to the
  // user. Having some is what makes the request carry access for the judge.
  run_sql([&](db::Connection& sql) {
    return sql.execute("UPDATE assignments SET questions = '[{\"label\":\"1\",\"text\":\"Why?\"}]' WHERE id = ?1",
                       essay);
  });
  auto ai = set_up_and_answer({plan_rule({{"milestones", {{{"title", "One"}}}}})});
  const auto state = plan(*ai);
  ASSERT_TRUE(state) << state.error().message;
  // The status is still "planned", so a null scope in the state does not mean that planning has
  // yet to happen.
  EXPECT_TRUE(state->scope.is_null());
  EXPECT_EQ(state->status, "planned");
  EXPECT_EQ(requests("planAssignment").at(0)["judge"], access(*ai, "judge"));
}

TEST_F(PlanTest, UnansweredRequiredQuestionsAndMissingSetupsAreRefusedBeforeAnyRequest) {
  // A plan rule is scripted although it must go unused: if a request were sent, it would succeed
  // and the checks below would notice.
  auto ai = link({setup_rule({{"questions", kQuestions}}), plan_rule({{"milestones", {{{"title", "One"}}}}})});
  EXPECT_EQ(plan(*ai).error(), new_ai_error("not_found", "This assignment isn't set up yet."));
  ASSERT_TRUE(start(*ai, true));
  // A blank answer is stored as null and counts as no answer, so the required question still
  // blocks the plan and is quoted in the message.
  ASSERT_TRUE(answer("a", " "));
  EXPECT_EQ(plan(*ai).error(), new_ai_error("bad_request", "I still need an answer to \"Which language?\""));
  EXPECT_TRUE(requests("planAssignment").empty());
  EXPECT_EQ(milestones(), std::vector<std::string>{});
}

TEST_F(PlanTest, PlansThatDoNotFitLeaveEverythingAsItWas) {
  // The cases run from a reply without a plan, through milestones of the wrong shape, to an empty
  // list and a blank name, then two reported errors. In two of them the first milestones are fine
  // and the last is not, so the plan has to be checked as a whole before old rows are removed.
  const struct {
    Json rule;
    std::string kind;
    std::string message;
  } cases[] = {
      {{{"method", "planAssignment"}, {"result", {{"calls", {call_json()}}}}},
       "invalid_output",
       "invalid type: null, expected a sequence"},
      {plan_rule({{"milestones", {{{"title", "a"}}, {{"title", "b"}}, {{"detail", "c"}}}}}), "invalid_output",
       "missing field `title`"},
      {plan_rule({{"milestones", "all of it"}}), "invalid_output",
       "invalid type: string \"all of it\", expected a sequence"},
      {plan_rule({{"milestones", Json::array()}, {"scope", 1}}), "invalid_output",
       "The plan came back without any milestones. Try again."},
      {plan_rule({{"milestones", {{{"title", "a"}}, {{"title", " \t"}}}}}), "invalid_output",
       "The plan came back with a milestone that has no name. Try again."},
      {{{"method", "planAssignment"}, {"error", {{"kind", "rate_limit"}, {"message", "Slow down."}}}},
       "rate_limit",
       "Slow down."},
      {{{"method", "planAssignment"}, {"error", {{"kind", "auth"}, {"message", "Sign in again."}}}},
       "auth",
       "Sign in again."},
  };
  // Leaves one planned milestone and one done one, so losing either kind would show in the stored
  // text.
  auto first = set_up_and_answer({plan_rule({{"milestones", {{{"title", "Kept"}}}}, {"scope", "s"}})});
  ASSERT_TRUE(plan(*first));
  add_milestone("Done one", "done");
  const std::string before = stored();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.rule.dump());
    auto ai = link({each.rule});
    const auto refused = plan(*ai);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, each.kind);
    EXPECT_EQ(refused.error().message, each.message);
    EXPECT_EQ(stored(), before);
  }
  // With no reply at all the request gives up after the short wait, and the old plan still stands.
  auto silent = impatient_link({{{"method", "planAssignment"}}});
  EXPECT_EQ(plan(*silent).error().kind, "network");
  EXPECT_EQ(stored(), before);
}

}  // namespace
}  // namespace ardel::setup
