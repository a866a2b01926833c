// Ending and starting sessions through the runner, with the scripted AI component.

#include <gtest/gtest.h>

#include "session_fixture.hpp"

namespace ardel::testing {
namespace {

// Each test puts a session on the board, scripts what the AI component will reply to "reflect",
// ends or starts sessions, and then checks the answer, the requests sent and the stored rows.
// Ending a session with a director move asks for a reflection, whose parts go to the summary, the
// notebook and the plan; without such a move the statistics suffice. Starting a session can end an
// idle one by the same route.
class SessionEndTest : public SessionDbTest {
 protected:
  // The initializer runs while the fixture is being constructed, before SetUp, so the base class
  // must have its database ready by the end of its constructor.
  std::int64_t course = add_course("Bio");

  //! An open session whose board holds a director move, started `age` seconds ago.
  std::int64_t session_with_move(std::int64_t age = 150) {
    // The default of 150 seconds is 2.5 minutes and is reported as 2, which leaves a slow run
    // almost 30 seconds before the figure would change.
    const std::int64_t id = add_session(course, "course", std::nullopt, seconds_now() - age);
    add_item(id, 0, "[]", R"({"action":"student","text":"hi"})");
    add_item(id, 1, R"([{"type":"flashcard","id":"c1","front":"F","back":"B"}])",
             R"({"action":"explain","concept":"cells","say":"Look"})");
    // A test may call this helper several times with the same card id, and OR IGNORE keeps the
    // later inserts from failing.
    sql().execute(
        "INSERT OR IGNORE INTO cards (id, course_id, concept, front, back) VALUES ('c1', ?1, '', '', '')", course);
    add_event(id, "answer", R"({"blockId":"q1","correct":true})");
    return id;
  }
  // The single call record in the reply is what should become one row in model_calls.
  Json reflect_rule(Json data) {
    return {{"method", "reflect"}, {"result", {{"data", std::move(data)}, {"calls", {call_record()}}}}};
  }
  std::optional<std::string> column(const std::string& name, std::int64_t id) {
    // A column name can't be bound as a parameter, so it is joined into the SQL text. A NULL
    // column comes back as nullopt.
    return value<std::optional<std::string>>("SELECT " + name + " FROM sessions WHERE id = ?1", id);
  }
  std::optional<std::int64_t> ended_at(std::int64_t id) {
    return value<std::optional<std::int64_t>>("SELECT ended_at FROM sessions WHERE id = ?1", id);
  }
};

TEST_F(SessionEndTest, AReflectionWritesTheSummaryNotebookAndPlanOnce) {
  const std::int64_t id = session_with_move();
  sql().execute("INSERT INTO notebooks (course_id, text) VALUES (?1, '- old')", course);
  // The second call must return the stored summary without asking for another reflection, hence
  // one request and one ledger row below.
  const auto answers = run_in_order(
      {reflect_rule(
          {{"did", {"drew cells"}}, {"nextTime", "genes"}, {"notebook", "- rewritten"}, {"plan", "p1"}})},
      {call("end_session", {{"sessionId", id}}), call("end_session", {{"sessionId", id}}),
       call("end_session", {{"sessionId", 99}})});
  const Json summary = {{"minutes", 2},       {"moves", 2},      {"checksRight", 1},
                        {"checks", 1},        {"cardsAdded", 1}, {"did", {"drew cells"}},
                        {"nextTime", "genes"}};
  EXPECT_EQ(answers.at(0), summary);
  EXPECT_EQ(answers.at(1), summary);
  EXPECT_EQ(answers.at(2), error("not_found", "No such session"));

  const auto sent = requests("reflect");
  ASSERT_EQ(sent.size(), 1u);
  const Json& input = sent[0]["input"];
  EXPECT_EQ(input["course"], "Bio");
  EXPECT_EQ(input["assignment"], nullptr);
  EXPECT_EQ(input["minutes"], 2);
  EXPECT_EQ(input["notebook"], "- old");
  EXPECT_EQ(input["events"], Json::array({"answer"}));
  // The student's item counts towards the 2 moves of the summary but isn't sent to the model as a
  // move.
  EXPECT_EQ(input["moves"],
            Json::parse(R"([{"action":"explain","concept":"cells","focus":null,"reply":null,"say":"Look"}])"));
  EXPECT_EQ(input["mastery"], Json::array());
  EXPECT_TRUE(sent[0]["reflection"].contains("model"));

  EXPECT_EQ(value<std::string>("SELECT text FROM notebooks WHERE course_id = ?1", course), "- rewritten");
  EXPECT_EQ(column("plan", id), "p1");
  EXPECT_NE(ended_at(id), std::nullopt);
  EXPECT_EQ(
      value<std::int64_t>("SELECT COUNT(*) FROM model_calls WHERE route = 'reflection' AND purpose = 'session'"),
      1);
}

TEST_F(SessionEndTest, ABoardWithoutDirectorMovesClosesWithoutTheModelEvenSignedOut) {
  const std::int64_t id = add_session(course);
  add_item(id, 0, "[]", R"({"action":"student","text":"hi"})");
  // A work_check item is no director move, so no reflection is needed and being signed out doesn't
  // matter. It also adds nothing to the checks count.
  add_item(id, 1, "[]", R"({"action":"work_check","check":{}})");
  const auto answers = run_in_order({}, {call("end_session", {{"sessionId", id}})}, false);
  EXPECT_EQ(answers.at(0),
            Json({{"minutes", 1}, {"moves", 2}, {"checksRight", 0}, {"checks", 0}, {"cardsAdded", 0}}));
  EXPECT_TRUE(requests("reflect").empty());
  EXPECT_NE(column("summary", id), std::nullopt);
}

TEST_F(SessionEndTest, SignedOutTheSessionStaysOpen) {
  const std::int64_t id = session_with_move();
  const auto answers = run_in_order({}, {call("end_session", {{"sessionId", id}})}, false);
  // This board does need the model, so the ending is refused and nothing is written; the session
  // can be ended later.
  EXPECT_EQ(answers.at(0), error("auth", "You're signed out. Sign in again to keep going."));
  EXPECT_EQ(ended_at(id), std::nullopt);
  EXPECT_EQ(column("summary", id), std::nullopt);
}

struct ReflectionCase {
  const char* name;
  Json rule;  // the stand-in's answer to "reflect"
  Json did;   // absent (discarded) when the summary has no `did` and `nextTime`
  Json next_time;
  const char* notebook;  // after the ending
  std::int64_t ledger_rows;
};

TEST_F(SessionEndTest, WhatAReflectionLeavesOut) {
  // An error reply still closes the session, and its call record is still entered in the ledger,
  // but did and nextTime are missing altogether. A result without usable data has both keys, set
  // to null. Each field is judged by itself: one number in did discards that whole list, yet
  // nextTime and the notebook from the same reply are kept. A blank notebook must not replace the
  // old text.
  const ReflectionCase cases[] = {
      {"error_reply_closes_with_statistics",
       {{"error", {{"kind", "rate_limit"}, {"message", "slow down"}, {"calls", {call_record()}}}}},
       Json(Json::value_t::discarded),
       nullptr,
       "- old",
       1},
      {"no_data", {{"result", {{"calls", "not a list"}}}}, nullptr, nullptr, "- old", 0},
      {"wrong_shapes_and_blank_notebook",
       {{"result", {{"data", {{"did", "drew"}, {"nextTime", 5}, {"notebook", " \n "}, {"plan", 3}}}}}},
       nullptr,
       nullptr,
       "- old",
       0},
      {"did_with_a_number",
       {{"result", {{"data", {{"did", {"a", 1}}, {"nextTime", "t"}, {"notebook", "new"}}}}}},
       nullptr,
       "t",
       "new",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the ledger is emptied and the old notebook put back;
    // otherwise rows or text from an earlier case would be counted here.
    sql().execute("DELETE FROM model_calls");
    sql().execute("INSERT OR REPLACE INTO notebooks (course_id, text) VALUES (?1, '- old')", course);
    const std::int64_t id = session_with_move();
    Json rule = c.rule;
    rule["method"] = "reflect";
    const auto answers = run_in_order({rule}, {call("end_session", {{"sessionId", id}})});
    const Json& summary = answers.at(0);
    ASSERT_TRUE(summary.contains("minutes")) << summary;
    if (c.did.is_discarded()) {
      EXPECT_FALSE(summary.contains("did"));
      EXPECT_FALSE(summary.contains("nextTime"));
    } else {
      EXPECT_EQ(summary["did"], c.did);
      EXPECT_EQ(summary["nextTime"], c.next_time);
    }
    EXPECT_EQ(value<std::string>("SELECT text FROM notebooks WHERE course_id = ?1", course), c.notebook);
    EXPECT_EQ(column("plan", id), std::nullopt);
    EXPECT_NE(ended_at(id), std::nullopt);
    EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM model_calls"), c.ledger_rows);
  }
}

TEST_F(SessionEndTest, StartClosesIdleSessionsThenResumesOrStarts) {
  const std::int64_t idle = session_with_move(3990);
  // The session began 3990 seconds ago, but its latest activity is moved to 2700 seconds ago,
  // which makes it idle. No WHERE is needed because it is the only session so far.
  sql().execute("UPDATE board_items SET created_at = ?1", seconds_now() - 2700);
  sql().execute("UPDATE events SET at = ?1", seconds_now() - 2800);
  const std::int64_t other = add_course("Chem");
  const std::int64_t foreign = add_assignment(other, "lab");
  // The first two calls must be refused without creating a session: the course is unknown, and the
  // assignment belongs to Chem. The third closes the idle session and starts a new one. The fourth
  // resumes that one, since the track "other" is handled as the course track.
  const auto answers = run_in_order(
      {reflect_rule({{"did", {"x"}}, {"nextTime", "y"}, {"notebook", "n"}})},
      {call("start_session", {{"courseId", 99}}),
       call("start_session", {{"courseId", course}, {"assignmentId", foreign}, {"track", "assignment"}}),
       call("start_session", {{"courseId", course}}),
       call("start_session", {{"courseId", course}, {"assignmentId", nullptr}, {"track", "other"}})});
  EXPECT_EQ(answers.at(0), error("not_found", "No such course"));
  EXPECT_EQ(answers.at(1), error("not_found", "No such assignment"));
  const Json& started = answers.at(2);
  ASSERT_TRUE(started.contains("id")) << started;
  EXPECT_GT(started["id"].get<std::int64_t>(), idle);
  EXPECT_EQ(started["track"], "course");
  EXPECT_EQ(started["items"], Json::array());
  EXPECT_EQ(answers.at(3)["id"], started["id"]);

  EXPECT_EQ(requests("reflect").size(), 1u);
  // The 66 minutes run from the start to the closing, 3990 / 60 = 66.5 rounded down, and not to
  // the last activity, which would give 21.
  EXPECT_EQ(column("summary", idle).value_or(""),
            R"({"cardsAdded":1,"checks":1,"checksRight":1,"did":["x"],"minutes":66,"moves":2,"nextTime":"y"})");
  // The idle session and the one started make two.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM sessions"), 2);
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM sessions WHERE course_id = ?1", other), 0);
}

}  // namespace
}  // namespace ardel::testing
