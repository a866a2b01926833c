// The session view and student events through the runner.

#include <gtest/gtest.h>

#include "session_fixture.hpp"

namespace ardel::testing {
namespace {

// The tests seed sessions, board items and cards straight into the database, send commands through
// the runner, and compare both the answers and the rows left behind. Views must survive stored
// JSON that is broken or of the wrong shape, and events must become readable sentences, with side
// effects on cards and mastery. Item keys such as "s1-0" join the session's id and the item's
// position, so the literals below depend on the order in which rows are added.
class SessionCommandsTest : public SessionDbTest {
 protected:
  std::vector<std::pair<std::string, std::string>> events_stored() {
    // Closing first matters: emplace evaluates its argument before it destroys the old value, so
    // without the reset two connections would be open at once. Reading through the new one shows
    // that the events outlived the connection that was open before. The statement is declared
    // after the guard and so is destroyed while the lock is still held.
    database.reset();
    database.emplace(open_fresh(home));
    auto guard = database->lock();
    db::Statement rows = guard->prepare("SELECT kind, text FROM events ORDER BY id");
    std::vector<std::pair<std::string, std::string>> stored;
    while (rows.step()) stored.emplace_back(rows.get<std::string>(0), rows.get<std::string>(1));
    return stored;
  }
};

TEST_F(SessionCommandsTest, ViewReadsEveryItemWhateverItsStoredJson) {
  const std::int64_t course = add_course("Bio");
  const std::int64_t session = add_session(course, "course", std::nullopt, 1000);
  // The trailing comma makes this invalid JSON, so the view must show a null summary rather than
  // fail.
  sql().execute("UPDATE sessions SET summary = '{\"minutes\":3,}' WHERE id = ?1", session);
  add_item(session, 0, "[]", R"({"action":"student","text":"why?","photos":["data:image/png;base64,AA=="]})",
           std::nullopt, 1001);
  // A handoff that is a number is shown as null, while doneTitle alone is enough for a milestone,
  // with next left null.
  add_item(session, 1, R"([{"type":"flashcard","id":"c1","front":"F","back":"B"}])",
           R"({"action":"explain","concept":"cells","reply":"Sure","handoff":7,"doneTitle":"One"})", "Look", 1002);
  // This item and the next pair blocks that are valid JSON but no list with details that are cut
  // off or a bare number. Both must still appear, with empty blocks and null fields, so one bad
  // item doesn't hide the rest of the board.
  add_item(session, 2, R"("not a list")", R"({"action":"wrap_up")", std::nullopt, 1003);
  add_item(session, 3, R"({"type":"text"})", "42", std::nullopt, 1004);
  // On this session, which has no milestone, a done_claim event must leave claimPending false.
  add_event(session, "done_claim");

  const auto answers =
      run({call("session_view", {{"sessionId", session}}), call("session_view", {{"sessionId", 99}}),
           call("latest_session", {{"courseId", course}}), call("latest_session", {{"courseId", 99}}),
           call("latest_session", {{"courseId", course}, {"items", false}}),
           call("latest_session", {{"courseId", course}, {"items", true}}),
           call("latest_session", {{"courseId", course}, {"items", "no"}})});
  const Json expected = Json::parse(R"({"id":1,"courseId":1,"assignmentId":null,"track":"course","milestone":null,
    "claimPending":false,"startedAt":1000,"endedAt":null,"summary":null,"items":[
    {"key":"s1-0","say":null,"blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,
     "reply":null,"tryQuestion":null,"student":"why?","photos":["data:image/png;base64,AA=="],"check":null,
     "createdAt":1001},
    {"key":"s1-1","say":"Look","blocks":[{"type":"flashcard","id":"c1","front":"F","back":"B"}],"wrapUp":false,
     "handoff":null,"workInEditor":null,"milestone":{"done":"One","next":null},"reply":"Sure","tryQuestion":null,
     "student":null,"photos":null,"check":null,"createdAt":1002},
    {"key":"s1-2","say":null,"blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,
     "reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null,"createdAt":1003},
    {"key":"s1-3","say":null,"blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,
     "reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null,"createdAt":1004}]})");
  EXPECT_EQ(answers.at(0), expected);
  // An unknown session or course is answered with null, not with an error; the last call, whose
  // items flag is a string, does get one.
  EXPECT_EQ(answers.at(1), nullptr);
  EXPECT_EQ(answers.at(2), expected);
  EXPECT_EQ(answers.at(3), nullptr);
  // Without the board: the same head, no items, and how many there are.
  Json head = expected;
  head["items"] = Json::array();
  head["itemCount"] = 4;
  EXPECT_EQ(answers.at(4), head);
  EXPECT_EQ(answers.at(5), expected);
  EXPECT_TRUE(answers.at(6).contains("err")) << answers.at(6);
}

TEST_F(SessionCommandsTest, LatestSessionIsTheNewestOnTheCourseTrackOpenOrEnded) {
  const std::int64_t course = add_course("Bio");
  const std::int64_t essay = add_assignment(course, "essay");
  add_session(course);
  const std::int64_t ended = add_session(course);
  sql().execute("UPDATE sessions SET ended_at = 5 WHERE id = ?1", ended);
  // This session is newer than the ended one but is on the assignment track, so it must be passed
  // over: the answer is the second session, although it has ended. Chem has nothing on the course
  // track and gets null.
  add_session(course, "assignment", essay);
  const std::int64_t only_assignments = add_course("Chem");
  add_session(only_assignments, "assignment", essay);
  const auto answers = run(
      {call("latest_session", {{"courseId", course}}), call("latest_session", {{"courseId", only_assignments}})});
  EXPECT_EQ(answers.at(0)["id"], ended);
  EXPECT_EQ(answers.at(0)["endedAt"], 5);
  EXPECT_EQ(answers.at(1), nullptr);
}

// One event as the client sends it, the board item it refers to, and the kind and sentence that
// must be stored for it.
struct EventCase {
  const char* item_key;  // null: none
  Json event;
  const char* kind;
  const char* text;
};

TEST_F(SessionCommandsTest, EventsAreStoredWithTheirSentences) {
  const std::int64_t course = add_course("Bio");
  const std::int64_t session = add_session(course);
  // The three items cover a usable concept, an empty one and unreadable details. The words "on
  // chain rule" can come from the first alone; the other two must give the sentence without that
  // ending.
  add_item(session, 0, "[]", R"({"action":"quiz","concept":"chain rule"})");
  add_item(session, 1, "[]", R"({"action":"quiz","concept":""})");
  add_item(session, 2, "[]", "not json");
  add_card("c1", course);
  // Fields of the wrong type fall back instead of failing the call. A step of 2.5 or "2" becomes
  // 1, while -3 is kept as a valid integer; correct counts as right when it is the boolean true,
  // so "true" reads as wrong; 1.5 photos count as none, and a text of 5 becomes empty. An unknown
  // type serves as both kind and sentence, and an event without a string type is stored as
  // "other".
  const EventCase cases[] = {
      {"s1-0",
       {{"type", "rate"}, {"blockId", "c1"}, {"rating", "easy"}},
       "rate",
       "rated a flashcard on chain rule \"easy\""},
      {"s1-0", {{"type", "rate"}, {"blockId", "c2"}}, "rate", "rated a flashcard on chain rule \"\""},
      {"s1-0", {{"type", "hint"}, {"step", 2}}, "hint", "opened hint step 2 on chain rule"},
      {"s1-0", {{"type", "hint"}, {"step", 2.5}}, "hint", "opened hint step 1 on chain rule"},
      {"s1-0", {{"type", "hint"}, {"step", -3}}, "hint", "opened hint step -3 on chain rule"},
      {nullptr, {{"type", "hint"}, {"step", "2"}}, "hint", "opened hint step 1"},
      {"s1-0", {{"type", "flip"}}, "flip", "turned over a flashcard on chain rule"},
      {"s1-0",
       {{"type", "answer"}, {"blockId", "q1"}, {"correct", true}},
       "answer",
       "answered a check on chain rule: right"},
      {"s1-0",
       {{"type", "answer"}, {"blockId", "q1"}, {"correct", "true"}},
       "answer",
       "answered a check on chain rule: wrong"},
      {"s1-1", {{"type", "answer"}, {"correct", true}}, "answer", "answered a check: right"},
      {"s1-2", {{"type", "open-source"}}, "open-source", "opened a source"},
      {"s9-9", {{"type", "open-source"}}, "open-source", "opened a source"},
      {nullptr,
       {{"type", "request"}, {"text", "why?"}, {"photos", 2}},
       "request",
       "sent 2 photos of their work: \"why?\""},
      {nullptr,
       {{"type", "request"}, {"text", "why?"}, {"photos", 1}},
       "request",
       "sent a photo of their work: \"why?\""},
      {nullptr, {{"type", "request"}, {"text", "why?"}, {"photos", 0}}, "request", "asked: \"why?\""},
      {nullptr, {{"type", "request"}, {"text", "why?"}, {"photos", 1.5}}, "request", "asked: \"why?\""},
      {"s1-0", {{"type", "request"}, {"text", 5}}, "request", "asked: \"\""},
      {nullptr,
       {{"type", "work_check"}, {"summary", "no new notes"}},
       "work_check",
       "asked you to check their saved files: no new notes"},
      {nullptr,
       {{"type", "done_claim"}, {"milestone", "Outline"}},
       "done_claim",
       "said they finished the milestone \"Outline\""},
      {nullptr,
       {{"type", "milestone_done"}, {"milestone", "Outline"}},
       "milestone_done",
       "the milestone \"Outline\" was confirmed done"},
      {"s1-0", {{"type", "doodle"}}, "doodle", "doodle"},
      {nullptr, {{"type", 3}}, "other", "other"},
      {nullptr, Json("just text"), "other", "other"},
  };
  std::vector<Json> calls;
  for (const auto& c : cases)
    calls.push_back(call(
        "session_event",
        {{"sessionId", session}, {"itemKey", c.item_key ? Json(c.item_key) : Json(nullptr)}, {"event", c.event}}));
  // The unknown session comes last, so its answer sits at the index just past the cases. The size
  // check on the stored events then also shows that this call wrote no row.
  calls.push_back(call("session_event", {{"sessionId", 99}, {"itemKey", nullptr}, {"event", {{"type", "flip"}}}}));
  const auto answers = run(calls);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(answers.at(static_cast<int>(i)), nullptr) << i;
  EXPECT_EQ(answers.at(static_cast<int>(std::size(cases))), error("not_found", "No such session"));

  const auto stored = events_stored();
  ASSERT_EQ(stored.size(), std::size(cases));
  // Rows are read by id, so position i matches case i as long as the events are stored in the
  // order they were sent.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    EXPECT_EQ(stored[i].first, cases[i].kind);
    EXPECT_EQ(stored[i].second, cases[i].text);
  }
  // The payload keeps the event's own fields, with the keys in alphabetical order and not in the
  // order sent.
  EXPECT_EQ(value<std::string>("SELECT payload FROM events WHERE id = 1"),
            R"({"blockId":"c1","rating":"easy","type":"rate"})");
  // The sixth case is the first one without an item key, which must be stored as NULL.
  EXPECT_EQ(value<std::optional<std::string>>("SELECT item_key FROM events WHERE id = 6"), std::nullopt);
  // The rated card was rescheduled as easy; an unknown card is no error.
  EXPECT_DOUBLE_EQ(value<double>("SELECT interval_days FROM cards WHERE id = 'c1'"), 4.0);
}

struct MasteryStep {
  const char* block;  // null: the answer names no block
  bool correct;
  double score;
  std::int64_t attempts;
  std::int64_t correct_count;
};

TEST_F(SessionCommandsTest, AnswersMoveTheMasteryOfTheItemsConcept) {
  const std::int64_t course = add_course("Bio");
  const std::int64_t session = add_session(course);
  add_item(session, 0, "[]", R"({"action":"quiz","concept":"cells"})");
  add_item(session, 1, "[]", R"({"action":"quiz","concept":"genes"})");
  add_item(session, 2, "[]", R"({"action":"quiz"})");
  // A right answer moves the score towards 1, by 0.35 of the remaining gap the first time a block
  // is answered and by 0.1 after that; a wrong one multiplies it by 0.8. Thus 0.35 + 0.35 * 0.65 =
  // 0.5775, then 0.5775 * 0.8 = 0.462, then 0.462 + 0.1 * 0.538 = 0.5158. The rows build on each
  // other, so changing or moving one changes the scores after it.
  const MasteryStep cells[] = {
      {"q1", true, 0.35, 1, 1},        // first right answer
      {"q2", true, 0.5775, 2, 2},      // first to another block
      {"q3", false, 0.462, 3, 2},      // wrong
      {"q1", true, 0.5158, 4, 3},      // right, but q1 was answered before
      {nullptr, true, 0.68527, 5, 4},  // no block id: always first
  };
  for (const auto& step : cells) {
    SCOPED_TRACE(step.score);
    Json event{{"type", "answer"}, {"correct", step.correct}};
    if (step.block) event["blockId"] = step.block;
    // Each answer gets its own run so that the mastery row can be checked before the next one
    // changes it.
    run({call("session_event", {{"sessionId", session}, {"itemKey", "s1-0"}, {"event", event}})});
    EXPECT_NEAR(value<double>("SELECT score FROM mastery WHERE concept = 'cells'"), step.score, 1e-9);
    EXPECT_EQ(value<std::int64_t>("SELECT attempts FROM mastery WHERE concept = 'cells'"), step.attempts);
    EXPECT_EQ(value<std::int64_t>("SELECT correct FROM mastery WHERE concept = 'cells'"), step.correct_count);
  }
  // A wrong first answer creates the genes row with a score of 0 and one attempt. The item without
  // a concept must add no row, which leaves two in the table.
  run({call("session_event", {{"sessionId", session},
                              {"itemKey", "s1-1"},
                              {"event", {{"type", "answer"}, {"blockId", "q1"}, {"correct", false}}}}),
       call("session_event", {{"sessionId", session},
                              {"itemKey", "s1-2"},
                              {"event", {{"type", "answer"}, {"blockId", "q1"}, {"correct", true}}}})});
  EXPECT_DOUBLE_EQ(value<double>("SELECT score FROM mastery WHERE concept = 'genes'"), 0.0);
  EXPECT_EQ(value<std::int64_t>("SELECT attempts FROM mastery WHERE concept = 'genes'"), 1);
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM mastery"), 2);
}

}  // namespace
}  // namespace ardel::testing
