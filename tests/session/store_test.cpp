// The session store, statistics, recent activity and the notebook, against a real database.

#include <gtest/gtest.h>

#include "session/session.hpp"
#include "session/stored_json.hpp"
#include "session_fixture.hpp"

namespace ardel::testing {
namespace {

using session::ItemSlot;

// Gives each test one course to work in. GoogleTest builds a new fixture object for each test, and
// the expected texts below contain literal ids such as course 1 and item key s1-0, so they need a
// database whose ids start from 1 every time.
class SessionStoreTest : public SessionDbTest {
 protected:
  // Initialised while the fixture is constructed, before SetUp and the test body run, so this
  // course takes the first id, 1, and a course added inside a test takes 2.
  std::int64_t course = add_course("Bio");

  // Reads the move as raw stored text instead of parsing it, so the expectations pin its exact
  // spelling, key order included. Sorting by position gives board order whatever order the rows
  // were inserted in.
  std::vector<std::string> moves_of(std::int64_t session_id) {
    db::Statement rows =
        sql().prepare("SELECT key || ' ' || move FROM board_items WHERE session_id = ?1 ORDER BY position");
    rows.bind_all(session_id);
    std::vector<std::string> moves;
    while (rows.step()) moves.push_back(rows.get<std::string>(0));
    return moves;
  }
};

TEST_F(SessionStoreTest, StudentItemsAreKeyedByPositionAndARepeatIsOneItem) {
  // Six extra sessions push the next id to 7, so the keys below show that their prefix is the
  // session id: position 0 of session 7 is s7-0.
  for (int i = 0; i < 6; ++i) add_session(course);
  const std::int64_t seven = add_session(course);
  session::append_student_item(sql(), seven, "why?", {});
  session::append_student_item(sql(), seven, "why?", {});  // the same again
  // The text is the same as before but a photo is added, so this is a new item: text and photos
  // must both match for a repeat to be dropped.
  session::append_student_item(sql(), seven, "why?", {"data:image/png;base64,AA=="});
  session::append_student_item(sql(), seven, "why?", {"data:image/png;base64,AA=="});
  session::append_student_item(sql(), seven, "why?", {"data:image/png;base64,BB=="});  // another picture
  // board_item_count returns a key and a position together, ready to be passed on. It is asked
  // again for each insert, because the slot it returned before is taken once a row is stored.
  session::insert_board_item(sql(), seven, course, session::board_item_count(sql(), seven), std::nullopt,
                             Json::array(), {{"action", "explain"}});
  // Equal to s7-2 in text and photo, yet stored again as s7-4. A repeat is dropped only when it
  // directly follows its twin, and the explain item now stands between them.
  session::append_student_item(sql(), seven, "why?", {"data:image/png;base64,BB=="});
  // Seven calls leave five rows. An empty photo list leaves the photos field out of the move
  // altogether, as s7-0 shows.
  EXPECT_EQ(moves_of(seven),
            (std::vector<std::string>{
                R"(s7-0 {"action":"student","text":"why?"})",
                R"(s7-1 {"action":"student","photos":["data:image/png;base64,AA=="],"text":"why?"})",
                R"(s7-2 {"action":"student","photos":["data:image/png;base64,BB=="],"text":"why?"})",
                R"(s7-3 {"action":"explain"})",
                R"(s7-4 {"action":"student","photos":["data:image/png;base64,BB=="],"text":"why?"})"}));
  // Positions start at 0, so with five rows stored the count, 5, is also the next free position.
  const ItemSlot next = session::board_item_count(sql(), seven);
  EXPECT_EQ(next.key, "s7-5");
  EXPECT_EQ(next.position, 5);
  // Position 9 is free, so it is the key s7-0, already in use, that makes the insert throw. A
  // taken key is an error here, not an overwrite or a silent skip.
  EXPECT_THROW(session::insert_board_item(sql(), seven, course, ItemSlot{"s7-0", 9}, std::nullopt, Json::array(),
                                          Json::object()),
               db::Error);
}

TEST_F(SessionStoreTest, FlashcardBlocksBecomeCardsOnce) {
  const std::int64_t other = add_course("Chem");
  // A card with this id already belongs to the other course. The flashcard block with the same id
  // must leave its course, concept and text untouched.
  add_card("taken", other);
  const std::int64_t id = add_session(course);
  // Two blocks have no id and both fall back to the item's key, s1-0, so they yield a single card.
  // The quiz, the bare string and the number are passed over without an error.
  const Json blocks = Json::parse(R"([
    {"type":"flashcard","id":"c1","front":"F","back":"B"},
    {"type":"flashcard","front":7},
    {"type":"flashcard"},
    {"type":"flashcard","id":"taken","front":"X"},
    {"type":"quiz","id":"q1"}, "flashcard", 3])");
  session::insert_board_item(sql(), id, course, session::board_item_count(sql(), id), "Say", blocks,
                             {{"concept", "cells"}});
  // Neither blocks that are not a list nor a concept that is not text may fail the insert. The
  // item is still stored and simply yields no cards.
  session::insert_board_item(sql(), id, course, session::board_item_count(sql(), id), std::nullopt,
                             Json("not a list"), {{"concept", 5}});
  // In SQLite, joining with a NULL gives NULL, and group_concat skips NULLs. Since s1-0 does
  // appear, its missing front and back were stored as empty strings.
  EXPECT_EQ(value<std::string>(
                "SELECT group_concat(id || ':' || course_id || ':' || concept || ':' || front || ':' || back, ' ')"
                " FROM (SELECT * FROM cards ORDER BY id)"),
            "c1:1:cells:F:B s1-0:1:cells:: taken:2:c:f:b");
  EXPECT_EQ(value<std::string>("SELECT blocks FROM board_items WHERE key = 's1-1'"), R"("not a list")");
}

TEST_F(SessionStoreTest, StatisticsNeverFailOnStoredBlocksAndCountChecksByBlock) {
  const std::int64_t id = add_session(course, "course", std::nullopt, 10'000);
  // The session lasts 10659 - 10000 = 659 seconds, which is 10 whole minutes with the rest
  // dropped.
  sql().execute("UPDATE sessions SET ended_at = 10659 WHERE id = ?1", id);
  // Only objects directly inside a top-level array count as added cards, here c1 and c2. The
  // string c3 and the c4 inside a nested array do not.
  add_item(id, 0, R"([{"type":"flashcard","id":"c1"},{"type":"flashcard","id":"c2"},"c3",[{"id":"c4"}]])", "{}");
  // Items 1 to 4 hold a string, an object, cut-off JSON and a number. None of them adds a card or
  // raises an error, but each still counts as a move, which makes five moves.
  add_item(id, 1, R"("c1")", "{}");
  add_item(id, 2, R"({"id":"c4","x":{"id":"c4"}})", "{}");
  add_item(id, 3, R"([{"type":"text")", "{}");
  add_item(id, 4, "7", "{}");
  // All four cards exist, so cardsAdded would exceed 2 if the ids in the misplaced blocks were
  // picked up.
  for (const char* card : {"c1", "c2", "c3", "c4"}) add_card(card, course);
  // Answers are grouped by blockId: q1 is wrong once and then right twice, which makes one check
  // that counts as right, and q2 is one wrong check. The answer without a blockId is left out,
  // giving 1 right of 2.
  add_event(id, "answer", R"({"blockId":"q1","correct":false})");
  add_event(id, "answer", R"({"blockId":"q1","correct":true})");
  add_event(id, "answer", R"({"blockId":"q1","correct":true})");
  add_event(id, "answer", R"({"blockId":"q2","correct":false})");
  add_event(id, "answer", R"({"correct":true})");
  EXPECT_EQ(session::session_stats(sql(), id),
            Json({{"minutes", 10}, {"moves", 5}, {"checksRight", 1}, {"checks", 2}, {"cardsAdded", 2}}));
  // Bad stored blocks are tolerated, but a session that does not exist is an error.
  EXPECT_THROW(session::session_stats(sql(), 99), db::Error);

  struct MinutesCase {
    std::int64_t lasted;
    std::int64_t minutes;
  };
  // The first element names its type because the list's element type is deduced from it; the bare
  // braces after it take no part in that. The cases show whole minutes with a floor of 1: 119
  // seconds give 1, 150 give 2, and an end 30 seconds before the start still gives 1.
  for (const MinutesCase c : {MinutesCase{0, 1}, {59, 1}, {119, 1}, {120, 2}, {150, 2}, {-30, 1}}) {
    const std::int64_t ended = add_session(course, "course", std::nullopt, 10'000);
    sql().execute("UPDATE sessions SET ended_at = ?1 WHERE id = ?2", 10'000 + c.lasted, ended);
    EXPECT_EQ(session::session_stats(sql(), ended)["minutes"], c.minutes) << c.lasted;
  }
}

// A claim is open while the latest of the done_claim and milestone_done events is a done_claim.
// The items counted since the claim are the tutor's own moves, not what the student wrote.
TEST_F(SessionStoreTest, ClaimStateAndItemsSinceTheClaim) {
  const std::int64_t id = add_session(course);
  EXPECT_FALSE(session::done_claim_state(sql(), id));
  add_item(id, 0, "[]", R"({"action":"explain"})", std::nullopt, 100);
  add_item(id, 1, "[]", R"({"action":"student"})", std::nullopt, 100);
  add_item(id, 2, "[]", R"({"action":"work_check"})", std::nullopt, 100);
  add_item(id, 3, "[]", "{}", std::nullopt, 100);
  // Without a claim the whole board is counted. Of the four items only explain qualifies: student,
  // work_check and a move with no action are left out.
  EXPECT_EQ(session::items_since_done_claim(sql(), id), 1);
  add_event(id, "done_claim", "{}", 200);
  EXPECT_TRUE(session::done_claim_state(sql(), id));
  EXPECT_EQ(session::items_since_done_claim(sql(), id), 0);
  // This item carries the same second as the claim and is still counted, so the comparison with
  // the claim's time includes equality.
  add_item(id, 4, "[]", R"({"action":"quiz"})", std::nullopt, 200);
  EXPECT_EQ(session::items_since_done_claim(sql(), id), 1);
  add_event(id, "milestone_done");
  EXPECT_FALSE(session::done_claim_state(sql(), id));
  add_event(id, "done_claim");
  EXPECT_TRUE(session::done_claim_state(sql(), id));

  // The milestone is found through the milestoneId inside the stored move, so no milestone row is
  // needed for this check.
  add_item(id, 5, "[]", R"({"action":"quiz","milestoneId":4})");
  EXPECT_TRUE(session::milestone_on_board(sql(), 4));
  EXPECT_FALSE(session::milestone_on_board(sql(), 5));
}

TEST_F(SessionStoreTest, SessionsResumeWhileActiveAndEndAtTheirLastActivity) {
  const std::int64_t essay = add_assignment(course, "essay");
  // Read once, so that each stored time and each expected end is measured from the same moment.
  // The clock can only move on during the test, which keeps the item that sits on the 45 minute
  // limit idle.
  const std::int64_t now = seconds_now();
  const std::int64_t idle = add_session(course, "course", std::nullopt, now - 5000);
  add_item(idle, 0, "[]", "{}", std::nullopt, now - 2700);  // exactly 45 minutes ago: idle
  const std::int64_t active = add_session(course, "course", std::nullopt, now - 5000);
  // The session began 5000 seconds ago, longer than the limit. The event 100 seconds ago is what
  // keeps it active, so events count as activity just as items do.
  add_event(active, "flip", "{}", now - 100);
  EXPECT_EQ(session::find_idle_open_sessions(sql(), course), std::vector<std::int64_t>{idle});

  // A course-track session resumed for an assignment takes it; other open sessions stay.
  EXPECT_EQ(session::open_or_resume_session(sql(), course, essay, "course"), active);
  EXPECT_EQ(value<std::optional<std::int64_t>>("SELECT assignment_id FROM sessions WHERE id = ?1", active), essay);
  // An unknown track name resumes the course-track session, and passing no assignment does not
  // clear the one it already took.
  EXPECT_EQ(session::open_or_resume_session(sql(), course, std::nullopt, "anything"), active);
  EXPECT_EQ(value<std::optional<std::int64_t>>("SELECT assignment_id FROM sessions WHERE id = ?1", active), essay);
  // Asking for the assignment track without an assignment also leads back to the course-track
  // session.
  EXPECT_EQ(session::open_or_resume_session(sql(), course, std::nullopt, "assignment"), active);
  // Resuming one session leaves the idle one open; ending the others belongs to starting a new
  // session.
  EXPECT_EQ(value<std::optional<std::int64_t>>("SELECT ended_at FROM sessions WHERE id = ?1", idle), std::nullopt);

  // Nothing on the assignment track: every open session ends at its own last activity.
  const std::int64_t fresh = session::open_or_resume_session(sql(), course, essay, "assignment");
  // The active session already carries this assignment but is on the course track, so it does not
  // match and a new session is made.
  EXPECT_GT(fresh, active);
  // The two ends come from different sources: the idle session's last activity is an item, the
  // active one's is an event.
  EXPECT_EQ(value<std::int64_t>("SELECT ended_at FROM sessions WHERE id = ?1", idle), now - 2700);
  EXPECT_EQ(value<std::int64_t>("SELECT ended_at FROM sessions WHERE id = ?1", active), now - 100);
  EXPECT_EQ(value<std::string>("SELECT track FROM sessions WHERE id = ?1", fresh), "assignment");
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM sessions WHERE ended_at IS NULL"), 1);
  EXPECT_EQ(session::open_or_resume_session(sql(), course, essay, "assignment"), fresh);

  session::store_session_end(sql(), fresh, {{"n", 1}}, "plan A");
  const auto ended_at = value<std::int64_t>("SELECT ended_at FROM sessions WHERE id = ?1", fresh);
  // A recognisable value replaces the real end time, because a second store within the same second
  // could otherwise rewrite it unnoticed.
  sql().execute("UPDATE sessions SET ended_at = 7 WHERE id = ?1", fresh);
  // Ending a session again replaces the summary, keeps the first end time, and keeps the stored
  // plan when none is given.
  session::store_session_end(sql(), fresh, {{"n", 2}}, std::nullopt);
  EXPECT_GE(ended_at, now);
  EXPECT_EQ(value<std::int64_t>("SELECT ended_at FROM sessions WHERE id = ?1", fresh), 7);
  EXPECT_EQ(value<std::string>("SELECT summary || ' ' || plan FROM sessions WHERE id = ?1", fresh),
            R"({"n":2} plan A)");
}

TEST_F(SessionStoreTest, RecentActivityStartsAtTheMilestoneBoundary) {
  const std::int64_t id = add_session(course);
  add_event(id, "answer");
  add_event(id, "flip");
  add_item(id, 0, "[]", R"({"action":"explain","concept":"a","milestoneId":1})");
  add_item(id, 1, "[]", R"({"action":"milestone_done","milestoneId":1})");
  add_event(id, "milestone_done");
  add_item(id, 2, "[]", R"({"action":"student","text":"hi"})");
  add_item(id, 3, "[]", R"({"action":"quiz","concept":"b","focus":"f","say":"s","reply":"r","milestoneId":2})");
  add_item(id, 4, "[]", "not json");
  add_item(id, 5, "[]", R"({"action":"work_check"})");
  add_item(id, 6, "[]", R"({"action":"explain","milestoneId":2})");
  add_item(id, 7, "[]", R"({"action":"sketch"})");
  add_item(id, 8, "[]", R"({"action":"quiz","concept":"c"})");
  add_event(id, "hint");

  // The third argument caps the events and the boolean switches the milestone window on. The
  // window opens at the milestone_done entry itself, so the earlier answer, flip and explain are
  // gone. Student, work_check and unreadable items are skipped. Only the newest three moves carry
  // focus, say and reply, null where absent; the older quiz had all three and shows just its
  // action and concept.
  const auto window = session::recent_session_context(sql(), id, 14, true, 2);
  EXPECT_EQ(window.events, (std::vector<std::string>{"milestone_done", "hint"}));
  EXPECT_EQ(
      window.moves,
      (std::vector<Json>{
          {{"action", "milestone_done"}, {"concept", nullptr}},
          {{"action", "quiz"}, {"concept", "b"}},
          {{"action", "explain"}, {"concept", nullptr}, {"focus", nullptr}, {"say", nullptr}, {"reply", nullptr}},
          {{"action", "sketch"}, {"concept", nullptr}, {"focus", nullptr}, {"say", nullptr}, {"reply", nullptr}},
          {{"action", "quiz"}, {"concept", "c"}, {"focus", nullptr}, {"say", nullptr}, {"reply", nullptr}}}));

  // With the window off, the cap of 2 alone picks the last two of four events, while the moves
  // reach back to the first item. Nine items less the three skipped ones leave six.
  const auto whole = session::recent_session_context(sql(), id, 2, false, std::nullopt);
  EXPECT_EQ(whole.events, (std::vector<std::string>{"milestone_done", "hint"}));
  ASSERT_EQ(whole.moves.size(), 6u);
  EXPECT_EQ(whole.moves[0], Json({{"action", "explain"}, {"concept", "a"}}));

  // Another milestone's items before this one's move the window past them.
  const auto later = session::recent_session_context(sql(), id, 14, true, 1);
  // The last item of milestone 2 is at position 6, so only the sketch and quiz after it remain.
  // The assertion stops the test before an element of a shorter list is read.
  ASSERT_EQ(later.moves.size(), 2u);
  EXPECT_EQ(later.moves[0]["action"], "sketch");
}

// The director reads only the newest moves: they must be exactly the end of the whole list,
// wherever the window starts and whichever items are skipped at the budget's edge.
TEST_F(SessionStoreTest, NewestMovesAreTheEndOfTheWholeList) {
  const std::int64_t id = add_session(course);
  const std::vector<std::string> moves{
      R"({"action":"explain","concept":"a","milestoneId":1})",
      R"({"action":"milestone_done","milestoneId":1})",
      R"({"action":"student","text":"hi"})",
      R"({"action":"quiz","concept":"b","focus":"f","say":"s","reply":"r","milestoneId":2})",
      "not json",
      R"({"action":"work_check"})",
      R"({"action":"explain","milestoneId":2})",
      R"({"action":"sketch"})",
      R"({"action":"quiz","concept":"c"})",
      R"({"action":"explain","milestoneId":1})",
      R"({"action":"recap","milestoneId":2})",
      R"({"action":"student","text":"so?"})",
      R"({"action":"explain","concept":"d","milestoneId":2})"};
  for (std::size_t i = 0; i < moves.size(); ++i) add_item(id, static_cast<std::int64_t>(i), "[]", moves[i]);
  add_event(id, "hint");

  struct Window {
    bool on;
    std::optional<std::int64_t> milestone;
    std::size_t moves;  // in the whole window
  };
  // The expected sizes follow from the list above. Milestone 2 starts after the milestone 1 item
  // at position 9 and keeps recap and the last explain. Milestone 1 starts after position 12, the
  // end, and keeps nothing. With no milestone, the window runs from milestone_done and holds 8
  // moves; switched off, it also takes the first explain, 9.
  for (const Window& window :
       {Window{true, 2, 2}, Window{true, 1, 0}, Window{true, std::nullopt, 8}, Window{false, std::nullopt, 9}}) {
    const auto whole = session::recent_session_context(sql(), id, 14, window.on, window.milestone);
    ASSERT_EQ(whole.moves.size(), window.moves);
    // The limits run from nothing, across the point where moves lose their focus, say and reply
    // fields, to 12, more than any window holds.
    for (std::size_t limit : {0, 1, 2, 3, 4, 5, 12}) {
      SCOPED_TRACE(::testing::Message() << "window " << window.on << " milestone " << window.milestone.value_or(0)
                                        << " limit " << limit);
      const auto newest = session::recent_session_context(sql(), id, 14, window.on, window.milestone, limit);
      const std::size_t kept = std::min(limit, whole.moves.size());
      // Whole JSON values are compared, so a limited read must also give each move the same set of
      // fields as the full read, not just the same action.
      EXPECT_EQ(newest.moves,
                std::vector<Json>(whole.moves.end() - static_cast<std::ptrdiff_t>(kept), whole.moves.end()));
      // The limit applies to moves alone; the events stay the same.
      EXPECT_EQ(newest.events, whole.events);
    }
  }
}

TEST_F(SessionStoreTest, OpenSessionsOfAnAssignmentRecordAMilestoneDone) {
  const std::int64_t essay = add_assignment(course, "essay");
  const std::int64_t open = add_session(course, "assignment", essay);
  const std::int64_t course_track = add_session(course, "course", essay);
  const std::int64_t ended = add_session(course, "assignment", essay);
  sql().execute("UPDATE sessions SET ended_at = 1 WHERE id = ?1", ended);
  // The event goes to each open session tied to the assignment, on either track. The ended session
  // has the same assignment and must receive nothing.
  session::record_event_in_open_sessions(sql(), essay, "Outline");
  EXPECT_EQ(value<std::string>("SELECT group_concat(session_id || ' ' || kind || ' ' || text, '|') FROM"
                               " (SELECT * FROM events ORDER BY session_id)"),
            std::to_string(open) + " milestone_done the milestone \"Outline\" was confirmed done|" +
                std::to_string(course_track) + " milestone_done the milestone \"Outline\" was confirmed done");
}

TEST_F(SessionStoreTest, NotebookLinesAndRewrites) {
  EXPECT_EQ(session::notebook_text(sql(), course), "");
  session::append_to_notebook(sql(), course, "  likes diagrams\n");
  // Trimming covers Unicode spaces too: an ideographic space in front and a no-break space behind.
  session::append_to_notebook(sql(), course, "\u3000mixes up mitosis\u00a0");
  EXPECT_EQ(session::notebook_text(sql(), course), "- likes diagrams\n- mixes up mitosis");
  // Emptying the notebook keeps its row. The next append must then start without a leading line
  // break, as if nothing had been written.
  session::replace_notebook(sql(), course, "");
  EXPECT_EQ(session::notebook_text(sql(), course), "");
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM notebooks"), 1);
  session::append_to_notebook(sql(), course, "new");
  EXPECT_EQ(session::notebook_text(sql(), course), "- new");
}

TEST(StoredJson, OnlyTheWritersOwnFormIsPassedThrough) {
  const std::pair<const char*, bool> cases[] = {
      {R"([{"a":1,"b":[true,false,null],"c":"x"}])", true},
      {R"({"":0,"A":1,"a":2,"é":3})", true},
      {R"(["\"\\\b\f\n\r\t\u0000\u001f"])", true},
      {"[0,-1,9223372036854775807,-9223372036854775808,18446744073709551615,1.5,1e16,1e-7,100.0]", true},
      {"\"\xf0\x9d\x84\x9e\"", true},
      {R"(["0123456789abcdef\"0123456789abcdef\\","long plain text of many words"])", true},
      {"[\"0123456789ab \xc3\xa9 0123456789abcdef\"]", true},
      {R"({"a\"b":1,"a\\b":2})", true},  // keys ordered by their characters, not their escapes
      {R"({"a\u0001":1,"a\"":2})", true},
      {R"({"a\"":1,"a\u0001":2})", false},
      {"[\"0123456789\t01234567\"]", false},  // a raw tab inside a long run
      {"[\"0123456789abcd\x1f"
       "0123456789abcdef\"]",
       false},  // a control character ending a run of 16
      {"[\"0123456789abcdef\x7f"
       "0123456789abcdef\"]",
       true},  // DEL is written as it is
      {"[\"0123456789abcdef\xff\"]", false},
      {"[\"0123456789abcdef", false},
      {R"({"b":1,"a":2})", false},  // keys out of order
      {R"({"a":1,"a":1})", false},  // a repeated key
      {"[1, 2]", false},            // white space
      {" []", false},
      {R"(["\/"])", false},  // escapes the writer never uses
      {R"(["\u00e9"])", false},
      {R"(["\u000A"])", false},
      {R"(["\u000a"])", false},
      {"[-0,1E5,1.50,1e5,0.1e1]", false},  // numbers written otherwise
      {"[100000000000000000000]", false},
      {"[1e400]", false},
      {"[01]", false},
      {"[\"\xff\"]", false},          // not UTF-8
      {"[\"\xed\xa0\x80\"]", false},  // a surrogate
      {"[\"\t\"]", false},            // a raw control character
      {"[", false},
      {"[1]x", false},
      {"", false},
  };
  for (const auto& [text, passed] : cases) EXPECT_EQ(session::is_written_form(text), passed) << text;
  // Every character here is as the writer would put it, but 100 nested arrays exceed a depth
  // limit, so the text is refused.
  EXPECT_FALSE(session::is_written_form(std::string(100, '[') + std::string(100, ']')));
}

// The raw column texts of one board item. The pointers own nothing: besides literals they may
// point into a local string, which has to outlive the list.
struct StoredItem {
  const char* blocks;
  const char* move;
};

// The view text must match, byte for byte, what parsing the rows into a view and writing that view
// gives, whichever route each stored value takes.
TEST_F(SessionStoreTest, TheViewTextIsTheViewWrittenWhateverTheStoredJson) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  const std::string fairly_deep = std::string(70, '[') + std::string(70, ']');
  const std::vector<StoredItem> stored = {
      // In the writer's form: passed through.
      {R"([{"back":"B","front":"F","id":"c1","type":"flashcard"},{"n":[1,-2,0.5,1e16,1e-7,-0.0,18446744073709551615]}])",
       R"({"action":"explain","concept":"cells","doneTitle":"One","reply":"Sure","tryQuestion":"Why?"})"},
      {R"([{"text":"tab\tquote\"back\\ nul\u0000 esc\u001b é 𝄞"}])",
       R"({"action":"student","photos":["data:image/png;base64,AA=="],"text":"why?"})"},
      {"[]", R"({"action":"student"})"},
      {"[]", R"({"action":"wrap_up","check":{"ok":true},"doneTitle":null,"handoff":"code","workInEditor":true})"},
      {"[]", R"({"doneTitle":{"a":1},"handoff":7,"nextTitle":"Two","reply":3,"workInEditor":"yes"})"},
      {"[]", R"({"action":"student","text":5})"},
      {"[]", "{}"},
      {fairly_deep.c_str(), "{}"},
      // In other forms: read and written again.
      {R"([ {"type":"text"} ])", R"({ "action" : "wrap_up" })"},
      {R"([{"type":"text","id":"t"}])", R"({"reply":"x","action":"explain"})"},
      {R"([{"a":1,"a":2}])", R"({"reply":"first","reply":"later"})"},
      {R"([{"a":"\u00e9\/\u001F\ud834\udd1e"}])", R"({"reply":"caf\u00e9"})"},
      {"[1E5,1.50,-0,100000000000000000000,1e400,0.1e1]", R"({"handoff":"\u0063ode"})"},
      {"[\"bad \xff byte\"]", "{\"reply\":\"bad \xc3\"}"},
      {"[\"raw\ttab\"]", "[]"},
      {deep.c_str(), "{}"},
      {R"("not a list")", R"({"action":"wrap_up")"},
      {R"({"type":"text"})", "42"},
      {"", ""},
      {"[", "{\"reply\":\"x\"} "},
      {"[]", "null"},
  };
  const std::int64_t id = add_session(course, "course", std::nullopt, 1000);
  // Every third item gets a say text with quotes and an invalid UTF-8 byte, so escaping and the
  // handling of bad bytes are compared as well; the others have none.
  for (std::size_t i = 0; i < stored.size(); ++i)
    add_item(id, static_cast<std::int64_t>(i), stored[i].blocks, stored[i].move,
             i % 3 == 0 ? std::optional<std::string>("Say \"it\" \xff") : std::nullopt, 2000 + i);
  // A move the database itself rewrote, as restarting a milestone does.
  add_item(id, 90, "[]", R"({"action":"explain","milestoneId":4,"reply":"a\"b\\c"})");
  // The stored move is now spelled by SQLite's own JSON functions rather than by the program's
  // writer.
  sql().execute("UPDATE board_items SET move = json_remove(move, '$.milestoneId') WHERE position = 90");

  const std::optional<SessionView> view = session::load_session_view(sql(), id);
  ASSERT_TRUE(view);
  ASSERT_EQ(view->items.size(), stored.size() + 1);
  EXPECT_EQ(session::session_view_text(sql(), id)->text, to_json_text(OrderedJson(*view)));

  // An assignment session with its milestone and claim, and one without items.
  const std::int64_t essay = add_assignment(course, "essay");
  sql().execute("INSERT INTO milestones (assignment_id, position, title) VALUES (?1, 0, 'Outline')", essay);
  const std::int64_t on_essay = add_session(course, "assignment", essay);
  add_event(on_essay, "done_claim");
  const std::int64_t empty = add_session(course);
  for (const std::int64_t each : {on_essay, empty})
    EXPECT_EQ(session::session_view_text(sql(), each)->text,
              to_json_text(OrderedJson(*session::load_session_view(sql(), each))));
  // An unknown session gives an empty result, not an error.
  EXPECT_FALSE(session::session_view_text(sql(), 999));

  // Without its items: the view's head and the number of items.
  SessionView head = *view;
  head.items.clear();
  std::string counted = to_json_text(OrderedJson(head));
  // Inserting before the last character puts itemCount inside the closing brace as the final
  // field. With 21 listed items and the one at position 90, the count is 22, the number of rows
  // and not the highest position.
  counted.insert(counted.size() - 1, ",\"itemCount\":" + std::to_string(stored.size() + 1));
  EXPECT_EQ(session::session_view_text(sql(), id, false)->text, counted);
}

TEST_F(SessionStoreTest, ABoardReadAgainIsWrittenAsItIsStoredNow) {
  const std::int64_t id = add_session(course);
  const std::int64_t other = add_session(course);
  // Both boards hold identical texts at identical positions, so only the session tells their items
  // apart.
  for (const std::int64_t each : {id, other}) {
    add_item(each, 0, R"([{"id":"t","text":"one","type":"text"}])", R"({"action":"explain","reply":"Sure"})");
    add_item(each, 1, "[]", R"({"action":"student","text":"why?"})");
    add_item(each, 2, "[]", R"({"action":"wrap_up","handoff":"code"})");
  }
  // Each read is checked against a view loaded from the rows at that moment. EXPECT is needed here
  // because a fatal ASSERT cannot be used in a function that returns a value.
  const auto view_of = [&](std::int64_t session_id) {
    std::string text = session::session_view_text(sql(), session_id)->text;
    EXPECT_EQ(text, to_json_text(OrderedJson(*session::load_session_view(sql(), session_id))));
    return text;
  };
  const std::string first = view_of(id);
  EXPECT_EQ(view_of(id), first);

  // Rows changed after a read: another text in the writer's form, texts in other forms, a
  // longer and a shorter move.
  sql().execute("UPDATE board_items SET blocks = ?1, move = ?2 WHERE session_id = ?3 AND position = 0",
                R"([{"id":"t","text":"two","type":"text"}])", R"({"action":"explain","reply":"Later"})", id);
  sql().execute("UPDATE board_items SET move = ?1 WHERE session_id = ?2 AND position = 1",
                R"({ "action" : "wrap_up" })", id);
  sql().execute("UPDATE board_items SET blocks = '[ ]', move = ?1 WHERE session_id = ?2 AND position = 2",
                R"({"action":"wrap_up","handoff":"code","reply":"A longer reply than before"})", id);
  const std::string changed = view_of(id);
  EXPECT_NE(changed, first);
  EXPECT_NE(changed.find("Later"), std::string::npos);

  // Another board between two reads, then the same board stored again under the same keys.
  view_of(other);
  // The new item reuses position 0, so nothing from the deleted row may show up in the next read.
  sql().execute("DELETE FROM board_items WHERE session_id = ?1", id);
  add_item(id, 0, "[]", R"({"action":"student","text":"again"})");
  EXPECT_EQ(view_of(id).find("Later"), std::string::npos);
}

// The cards the plain filter "due_at <= now AND (course IS NULL OR course_id = course)
// ORDER BY due_at" selects, with cards due at the same time in the order they were stored.
std::vector<std::string> plainly_due(db::Connection& connection, std::optional<std::int64_t> course_id,
                                     std::int64_t limit) {
  // A NULL course makes the second condition true for each card, so one statement serves both a
  // single course and all of them.
  db::Statement rows = connection.prepare(
      "SELECT id FROM cards WHERE due_at <= ?1 AND (?2 IS NULL OR course_id = ?2) ORDER BY due_at LIMIT ?3");
  rows.bind_all(seconds_now(), course_id, limit);
  std::vector<std::string> ids;
  while (rows.step()) ids.push_back(rows.get<std::string>(0));
  return ids;
}

TEST_F(SessionStoreTest, DueCardsAreThePlainFilterReadAlongTheIndex) {
  const std::int64_t chem = add_course("Chem");
  const std::int64_t now = seconds_now();
  // Stored out of due order, with ties, some not due yet, over two courses.
  for (int i = 0; i < 90; ++i) {
    // Due times fall on 11 steps of 60 seconds, from now - 1000 to now - 400: cards 2 and 13 both
    // land on now - 520. Every sixth card is an hour ahead. These margins keep the result
    // unchanged if the clock ticks between the two queries being compared.
    const std::int64_t due = i % 6 == 0 ? now + 3600 : now - 1000 + (i * 37) % 11 * 60;
    add_card("card" + std::to_string(i), i % 3 == 0 ? chem : course, 0, 2.5, due);
  }
  // No course means all 75 due cards. The first course has 60 due, Chem 15, and course 99 does not
  // exist and must give an empty list.
  for (const std::optional<std::int64_t> of : {std::optional<std::int64_t>(), std::optional(course),
                                               std::optional(chem), std::optional<std::int64_t>(99)}) {
    // 7 cuts the list among the due cards, while 200 is more than there are.
    for (const std::int64_t limit : {7, 200}) {
      std::vector<std::string> listed;
      for (const Card& card : session::list_due_cards(sql(), of, limit)) listed.push_back(card.id);
      EXPECT_EQ(listed, plainly_due(sql(), of, limit)) << of.value_or(-1) << " " << limit;
    }
    // The count takes no limit, so it is compared with a plain read whose limit of 1000 is above
    // the 90 stored cards.
    EXPECT_EQ(session::count_due_cards(sql(), of), static_cast<std::int64_t>(plainly_due(sql(), of, 1000).size()));
  }

  // One course's cards are a range of the index, already in due order.
  for (const std::string_view query : {session::kDueCardsOfCourseSql, session::kDueCountOfCourseSql}) {
    const std::string plan = query_plan(sql(), query);
    // SQLite prints due_at<? in a plan for <= as well. The search text starts at INDEX so that it
    // also matches a covering index.
    EXPECT_NE(plan.find("INDEX cards_due (course_id=? AND due_at<?)"), std::string::npos) << plan;
    // A temporary B-tree in the plan would mean that SQLite sorts the rows itself instead of
    // taking them in index order.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace ardel::testing
