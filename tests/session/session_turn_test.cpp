// Session turns through the runner, with the scripted AI component as the director.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>

#include "session_fixture.hpp"

namespace ardel::testing {
namespace {

class SessionTurnTest : public SessionDbTest {
 protected:
  // The base class is constructed first, so the database is open here. The course must precede the
  // session, which takes its id. In a fresh database this session gets id 1, which is why the
  // tests expect keys such as "s1-1".
  std::int64_t course = add_course("Bio");
  std::int64_t session = add_session(course);

  // Each reply carries one call record, so a step answered by this rule adds one model_calls row.
  // A delay above zero keeps the turn waiting that many milliseconds.
  Json director_rule(Json move, Json blocks, int delay_ms = 0) {
    return {{"method", "directorStep"},
            {"delayMs", delay_ms},
            {"result", {{"move", std::move(move)}, {"blocks", std::move(blocks)}, {"calls", {call_record()}}}}};
  }
  // The session id is set last and replaces any sessionId already in the extra arguments.
  static Json step(std::int64_t id, Json extra = Json::object()) {
    extra["sessionId"] = id;
    return call("session_step", std::move(extra));
  }
  static Json photo(const std::string& type = "image/png", const std::string& data = "iVBORw0KGgo=") {
    return {{"mediaType", type}, {"data", data}};
  }
  //! Waits until the stand-in has been asked for a director step; false after 30 s.
  bool director_asked() {
    const auto asked = [&] {
      for (const Json& request : standin->requests())
        if (request.value("method", "") == "directorStep") return true;
      return false;
    };
    // A steady clock keeps the limit at 30 seconds even if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!asked() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Looks once more, so a request that arrived during the last sleep still counts.
    return asked();
  }
};

TEST_F(SessionTurnTest, ATurnRecordsTheStudentAndStoresTheDirectorsItem) {
  const Json blocks = Json::parse(R"([{"type":"flashcard","id":"f1","front":"Cell","back":"Unit of life"},
                                      {"type":"quiz","id":"q1"}])");
  // Two turns get the same scripted reply. The first has a padded request and a photo; the second
  // has a blank request with review set, so its student text must come from the application.
  const auto answers =
      run_in_order({director_rule({{"action", "explain"},
                                   {"concept", "cells"},
                                   {"say", "Cells!"},
                                   {"notebook", "  likes cells \n"},
                                   {"milestoneId", 99},
                                   {"doneTitle", "Made up"},
                                   {"nextTitle", "Next"}},
                                  blocks)},
                   {step(session, {{"request", "  why cells?  "}, {"typed", true}, {"photos", {photo()}}}),
                    step(session, {{"request", " \t "}, {"review", true}})});
  const Json& view = answers.at(1);
  ASSERT_TRUE(view.contains("items")) << view;
  // Two turns leave student, director, student, director at positions 0 to 3, so the last key is
  // "s1-3".
  ASSERT_EQ(view["items"].size(), 4u);
  EXPECT_EQ(view["items"][0]["student"], "why cells?");
  EXPECT_EQ(view["items"][0]["photos"], Json::array({"data:image/png;base64,iVBORw0KGgo="}));
  EXPECT_EQ(view["items"][1]["say"], "Cells!");
  EXPECT_EQ(view["items"][1]["blocks"], blocks);
  EXPECT_EQ(view["items"][1]["milestone"], nullptr);  // a director cannot claim a completion
  EXPECT_EQ(view["items"][2]["student"], "Check my work");
  EXPECT_EQ(view["items"][3]["key"], "s1-3");

  const auto sent = requests("directorStep");
  ASSERT_EQ(sent.size(), 2u);
  // The student's item took position 0, so the director is told the key its own item will be
  // stored under, "s1-1".
  EXPECT_EQ(sent[0]["itemId"], "s1-1");
  EXPECT_EQ(sent[0]["judge"], nullptr);
  EXPECT_TRUE(sent[0]["director"].contains("model"));
  EXPECT_TRUE(sent[0]["generator"].contains("model"));
  // The director gets the media type and the data apart, while the board view above joins them
  // into one data URL.
  EXPECT_EQ(sent[0]["photos"], Json::array({{{"data", "iVBORw0KGgo="}, {"mediaType", "image/png"}}}));
  const Json& context = sent[0]["context"];
  EXPECT_EQ(context["request"], "why cells?");
  EXPECT_EQ(context["typed"], true);
  EXPECT_EQ(context["course"], "Bio");
  EXPECT_EQ(context["track"], nullptr);
  // Photo and request together give one entry, not two.
  EXPECT_EQ(context["events"], Json::array({"sent a photo of their work: \"why cells?\""}));
  // A request of nothing but white space reaches the director as null; the "Check my work" shown
  // on the board is not passed on as the student's words.
  EXPECT_EQ(sent[1]["context"]["request"], nullptr);
  EXPECT_EQ(sent[1]["context"]["typed"], false);
  // The note is trimmed and made a list entry for the context, while the stored move checked below
  // keeps its original spaces and line break.
  EXPECT_EQ(sent[1]["context"]["notebook"], "- likes cells");
  EXPECT_EQ(sent[1]["context"]["moves"].size(), 1u);
  EXPECT_EQ(sent[1]["photos"], Json::array());

  // The whole text is compared, so key order counts: nlohmann::json sorts object keys by default.
  // The director's milestoneId 99 is stored as null, and its doneTitle and nextTitle are dropped.
  EXPECT_EQ(
      value<std::string>("SELECT move FROM board_items WHERE key = 's1-1'"),
      R"({"action":"explain","concept":"cells","milestoneId":null,"notebook":"  likes cells \n","say":"Cells!"})");
  // The flashcard becomes a card under the move's concept and the quiz block does not. The second
  // turn brings f1 again and still leaves one row.
  EXPECT_EQ(value<std::string>("SELECT group_concat(id || ':' || concept, ' ') FROM cards"), "f1:cells");
  // Two turns but one request event: the blank review turn writes none of this kind.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM events WHERE kind = 'request'"), 1);
  EXPECT_EQ(
      value<std::int64_t>("SELECT COUNT(*) FROM model_calls WHERE route = 'director' AND purpose = 'session'"), 2);
  EXPECT_TRUE(requests("tidyNotebook").empty());
}

TEST_F(SessionTurnTest, RefusedPhotosAndUnknownSessionsWriteNothing) {
  // The calls vary one thing at a time: four photos, a type in the wrong letter case, empty data,
  // a character outside base64, then two turns for a session that does not exist.
  const auto answers = run_in_order(
      {director_rule({{"action", "explain"}}, Json::array())},
      {step(session, {{"photos", {photo(), photo(), photo(), photo()}}}),
       step(session, {{"photos", {photo("image/PNG")}}}), step(session, {{"photos", {photo("image/png", "")}}}),
       step(session, {{"photos", {photo("image/png", "ab$c")}}}), step(99, {{"photos", {photo("image/gif")}}}),
       step(99, {{"photos", {photo("image/bmp")}}})});
  EXPECT_EQ(answers.at(0), error("bad_request", "Send up to 3 photos at a time."));
  EXPECT_EQ(answers.at(1), error("bad_request", "That picture type isn't supported. Try a JPEG or PNG."));
  EXPECT_EQ(answers.at(2), error("bad_request", "That photo is too large. Try a smaller picture."));
  EXPECT_EQ(answers.at(3), error("bad_request", "That photo couldn't be read. Try again."));
  // Photos are checked before the session is looked up. For the missing session 99, image/gif
  // passes the check and gives not_found, while image/bmp is refused for its type.
  EXPECT_EQ(answers.at(4), error("not_found", "No such session"));
  EXPECT_EQ(answers.at(5), error("bad_request", "That picture type isn't supported. Try a JPEG or PNG."));
  // Counts cannot be negative, so a sum of 0 means both tables are empty.
  EXPECT_EQ(
      value<std::int64_t>("SELECT COUNT(*) FROM board_items") + value<std::int64_t>("SELECT COUNT(*) FROM events"),
      0);
  EXPECT_TRUE(requests("directorStep").empty());
}

TEST_F(SessionTurnTest, AFailedDirectorStepKeepsWhatTheTurnWroteBeforeIt) {
  // The failure itself carries two call records. Two failed turns must therefore leave four
  // model_calls rows, because calls are recorded even when the step fails.
  const auto answers = run_in_order(
      {{{"method", "directorStep"},
        {"error", {{"kind", "rate_limit"}, {"message", "Busy."}, {"calls", {call_record(), call_record()}}}}}},
      {step(session, {{"request", "hi"}}), step(session, {{"request", "hi"}})});
  EXPECT_EQ(answers.at(0), error("rate_limit", "Busy."));
  EXPECT_EQ(answers.at(1), error("rate_limit", "Busy."));
  // Sent again: a second request event, but the student item is not repeated.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM events WHERE kind = 'request'"), 2);
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM board_items"), 1);
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM model_calls WHERE purpose = 'session'"), 4);

  // This run starts a new session with no sign-in, and the step is refused as signed out.
  const auto signed_out = run_in_order({}, {step(session, {{"request", "hi"}})}, false);
  EXPECT_EQ(signed_out.at(0), error("auth", "You're signed out. Sign in again to keep going."));
}

//! `count` flashcard blocks with ids c0, c1, …
Json flashcards(int count) {
  // The ids count from zero, so flashcards(4) gives c0 to c3 and a full set of n cards ends at n -
  // 1.
  Json blocks = Json::array();
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    blocks.push_back({{"type", "flashcard"}, {"id", "c" + n}, {"front", "Front " + n}, {"back", "Back " + n}});
  }
  return blocks;
}

TEST_F(SessionTurnTest, AnItemIsStoredWithAllItsCardsOrNotAtAll) {
  // The third card cannot be written: neither the item nor the cards before it stay.
  sql().execute_batch(
      "CREATE TRIGGER refuse_card BEFORE INSERT ON cards WHEN NEW.id = 'c2'"
      " BEGIN SELECT RAISE(ABORT, 'card refused'); END");
  // Of the four cards, c0 and c1 are inserted before the trigger aborts on c2. Finding no cards
  // afterwards shows that those two were rolled back along with the item.
  const auto answers = run_in_order({director_rule({{"action", "explain"}, {"say", "Cards"}}, flashcards(4))},
                                    {step(session, {{"request", "quiz me"}})});
  EXPECT_EQ(answers.at(0), error("server", "card refused"));
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM board_items"), 1);  // the student's own
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM cards"), 0);
  // The call's record survives the rollback, so it must not be written in the same transaction as
  // the item and its cards.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM model_calls WHERE purpose = 'session'"), 1);
}

TEST_F(SessionTurnTest, AKillWhileAnItemIsStoredLeavesItWithAllItsCardsOrNone) {
  // Enough cards to make the write take a while, which gives the kill a chance to land in the
  // middle of it.
  constexpr int kCards = 20'000;
  // The session is driven by hand here because run_in_order waits for the full answer and leaves
  // no moment to kill the process.
  standin.emplace(home, Json{{"rules",
                              {{{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
                               {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}},
                               director_rule({{"action", "explain"}}, flashcards(kCards))}}});
  const std::string file = (home.data_dir() / "ardel.sqlite3").string();
  database.reset();
  InvokeSession live({"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
  ASSERT_TRUE(live.started());
  const int verified = live.send(call("account_verify", {{"email", "sam@example.org"}, {"code", "1"}}));
  ASSERT_TRUE(live.answer(verified).value_or(Json()).contains("ok"));
  const int turn = live.send(step(session, {{"request", "quiz me"}}));

  // Killed as soon as any of the director's item or its cards can be seen (or the turn is done).
  db::Connection reader = db::Connection::open("file:" + file + "?mode=ro");
  // The reader polls while the runner is writing, so it waits up to five seconds for a lock
  // instead of failing at once.
  reader.set_busy_timeout(std::chrono::seconds(5));
  // Item and cards are counted together, so whichever becomes visible first ends the wait. If they
  // were committed separately, the kill would tend to fall between the two commits and the final
  // check would show it.
  const auto written = [&] {
    return reader.query_value<std::int64_t>(
        "SELECT (SELECT COUNT(*) FROM board_items WHERE key = 's1-1') + (SELECT COUNT(*) FROM cards)");
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool answered = false;
  while (written() == 0 && !answered && std::chrono::steady_clock::now() < deadline) {
    // The two-millisecond wait for a line also paces the polling. A line without a sequence number
    // reads as -1 and is not taken for the turn's answer.
    if (auto line = live.next(std::chrono::milliseconds(2)); line && line->value("seq", -1) == turn)
      answered = true;
  }
  live.kill();
  // The exit status is not checked, since the process was killed on purpose.
  live.finish();

  database.emplace(open_fresh(home));
  const auto items = value<std::int64_t>("SELECT COUNT(*) FROM board_items WHERE key = 's1-1'");
  // Both outcomes are accepted, a stored item with 20,000 cards or no item with none. Any count in
  // between is a partial write.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM cards"), items == 1 ? kCards : 0);
}

TEST_F(SessionTurnTest, OtherCommandsAnswerWhileTheDirectorThinks) {
  // The director's answer is held back for 1.5 seconds, which leaves time for two other commands
  // to be answered first.
  standin.emplace(home, Json{{"rules",
                              {{{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
                               {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}},
                               director_rule({{"action", "explain"}}, Json::array(), 1500)}}});
  database.reset();
  InvokeSession live({"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
  ASSERT_TRUE(live.started());
  const int verified = live.send(call("account_verify", {{"email", "sam@example.org"}, {"code", "1"}}));
  ASSERT_TRUE(live.answer(verified).value_or(Json()).contains("ok"));
  const int turn = live.send(step(session, {{"request", "go on"}}));
  // Once the director has been asked, the turn waits for it: other commands go on.
  ASSERT_TRUE(director_asked());
  const int viewed = live.send(call("session_view", {{"sessionId", session}}));
  const int listed = live.send(call("list_courses", Json::object()));
  std::vector<int> order;
  Json view_answer;
  // Collects the sequence numbers in the order the answers arrive, and keeps the view's answer for
  // the checks below.
  while (order.size() < 3) {
    auto line = live.next();
    ASSERT_TRUE(line) << "no answer";
    if (!line->contains("seq")) continue;
    order.push_back((*line)["seq"].get<int>());
    if (order.back() == viewed) view_answer = (*line)["ok"];
  }
  // The turn was sent first but must be answered last; the two short commands keep their own
  // order.
  EXPECT_EQ(order, (std::vector<int>{viewed, listed, turn}));
  // The view answered during the wait shows the student's item, not yet the director's.
  ASSERT_EQ(view_answer["items"].size(), 1u);
  EXPECT_EQ(view_answer["items"][0]["student"], "go on");
  EXPECT_EQ(live.finish(), 0);
}

TEST_F(SessionTurnTest, AMessageOverTheLimitIsRefusedBeforeAnythingIsWritten) {
  std::string accented;
  // This character takes two bytes in UTF-8, so the text is 20,000 characters but 40,000 bytes. A
  // limit counted in bytes would refuse it.
  for (int i = 0; i < 20'000; ++i) accented += "\u00e9";
  // The first request is one character over the limit. The second is exactly at it once its four
  // padding spaces are trimmed, so the limit must apply to the trimmed text.
  const auto answers = run_in_order({director_rule({{"action", "explain"}}, Json::array())},
                                    {step(session, {{"request", std::string(20'001, 'a')}, {"typed", true}}),
                                     step(session, {{"request", "  " + accented + "  "}, {"typed", true}})});
  EXPECT_EQ(answers.at(0),
            error("bad_request", "That message is too long. Send up to 20,000 characters at a time."));
  ASSERT_TRUE(answers.at(1).contains("items")) << answers.at(1);
  EXPECT_EQ(answers.at(1)["items"][0]["student"], accented);
  // The one event belongs to the accepted turn; the refused one left nothing and did not reach the
  // director.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM events"), 1);
  EXPECT_EQ(requests("directorStep").size(), 1u);
}

TEST_F(SessionTurnTest, TheDirectorSeesEachEntryOfTheRecentActivityCutTo2000Characters) {
  std::string said;
  for (int i = 0; i < 3000; ++i) said += "\u00e9";
  // The first turn creates the long event and the long move. The second sends no request and
  // serves to show what the director is told about the first.
  run_in_order({director_rule({{"action", "explain"}, {"say", said}, {"reply", "ok"}}, Json::array())},
               {step(session, {{"request", std::string(5000, 'a')}}), step(session)});
  const auto sent = requests("directorStep");
  ASSERT_EQ(sent.size(), 2u);
  const Json& context = sent[1]["context"];
  ASSERT_EQ(context["events"].size(), 1u);
  // The cut applies to the finished entry, prefix included. The prefix up to the opening quote is
  // 8 characters, leaving 1,992 of the request, and the closing quote is cut away.
  EXPECT_EQ(context["events"][0], "asked: \"" + std::string(2000 - 8, 'a'));
  ASSERT_EQ(context["moves"].size(), 1u);
  // substr counts bytes: 4,000 bytes are 2,000 of these two-byte characters, so the cut falls
  // between characters and not inside one.
  EXPECT_EQ(context["moves"][0]["say"], said.substr(0, 4000));
  EXPECT_EQ(context["moves"][0]["reply"], "ok");
  // What is stored stays whole.
  EXPECT_EQ(value<std::int64_t>("SELECT length(json_extract(payload, '$.text')) FROM events"), 5000);
}

TEST_F(SessionTurnTest, ASecondTurnOfASessionIsRefusedWhileTheFirstRuns) {
  // The director answers only once the test releases it, so the first turn is surely running.
  const std::filesystem::path release = home.root() / "release-director";
  Json held_director = director_rule({{"action", "explain"}, {"say", "First answer"}}, Json::array());
  held_director["untilFile"] = release.string();
  standin.emplace(home, Json{{"rules",
                              {{{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
                               {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}},
                               held_director}}});
  // Must be added before the database is closed on the next line, since the row helpers need the
  // open connection.
  const std::int64_t other = add_session(course);
  database.reset();
  InvokeSession live({"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
  ASSERT_TRUE(live.started());
  const int verified = live.send(call("account_verify", {{"email", "sam@example.org"}, {"code", "1"}}));
  ASSERT_TRUE(live.answer(verified).value_or(Json()).contains("ok"));
  const int first = live.send(step(session, {{"request", "first"}}));
  // Without this wait the second turn could be sent before the first has reached the director.
  ASSERT_TRUE(director_asked());
  const int second = live.send(step(session, {{"request", "second"}}));
  // A turn in another session is accepted meanwhile, so the refusal applies per session. The same
  // rule holds its director too, so it cannot answer before the release.
  const int elsewhere = live.send(step(other, {{"request", "meanwhile"}}));
  std::map<int, Json> answers;
  // The count is the total gathered so far, not the number of new answers: collect(3) after
  // collect(1) waits for two more. It gives false when no further line comes.
  const auto collect = [&](std::size_t count) {
    while (answers.size() < count) {
      auto line = live.next();
      if (!line) return false;
      if (line->contains("seq")) answers[(*line)["seq"].get<int>()] = *line;
    }
    return true;
  };
  // The refusal comes while the first turn is still held.
  ASSERT_TRUE(collect(1)) << "no answer";
  ASSERT_TRUE(answers.contains(second)) << answers.begin()->second;
  // Creating the file releases the held director steps of both sessions.
  std::ofstream(release) << "go\n";
  ASSERT_TRUE(collect(3)) << "no answer";
  EXPECT_EQ(answers[second]["err"],
            Json({{"kind", "bad_request"},
                  {"message",
                   "This session is still answering your last message. Wait for its answer, then send again."}}));
  ASSERT_TRUE(answers[first].contains("ok")) << answers[first];
  // The first turn's view has its own two items and nothing from the refused message.
  EXPECT_EQ(answers[first]["ok"]["items"].size(), 2u);
  EXPECT_EQ(answers[first]["ok"]["items"][1]["say"], "First answer");
  EXPECT_TRUE(answers[elsewhere].contains("ok")) << answers[elsewhere];
  // Once the first has answered, the session takes turns again.
  const int third = live.send(step(session, {{"request", "third"}}));
  EXPECT_TRUE(live.answer(third).value_or(Json()).contains("ok"));
  EXPECT_EQ(live.finish(), 0);

  database.emplace(open_fresh(home));
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM events WHERE payload LIKE '%second%'"), 0);
  // Two completed turns of two items each give 4. The filter leaves out the other session's items.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM board_items WHERE session_id = ?1", session), 4);
}

// One scripted director result and whether the board should accept it. The name becomes part of
// the test's name, so it must hold only characters GoogleTest allows there.
struct ReplyShape {
  const char* name;
  Json result;
  bool drawn;
};

class DirectorReplyShapeTest : public SessionTurnTest, public ::testing::WithParamInterface<ReplyShape> {};

TEST_P(DirectorReplyShapeTest, AReplyTheBoardCannotDrawFailsTheTurnWithItsCallsRecorded) {
  // An object's calls are read whatever else it holds.
  Json result = GetParam().result;
  // A null or list result has no place for a calls key, so no model_calls row is expected for it.
  const bool has_calls = result.is_object();
  if (has_calls) result["calls"] = {call_record()};
  const auto answers =
      run_in_order({{{"method", "directorStep"}, {"result", result}}}, {step(session, {{"request", "why?"}})});
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM model_calls WHERE purpose = 'session'"), has_calls ? 1 : 0);
  if (GetParam().drawn) {
    ASSERT_TRUE(answers.at(0).contains("items")) << answers.at(0);
    // The student's item and the director's, even when the reply has neither move nor blocks.
    EXPECT_EQ(answers.at(0)["items"].size(), 2u);
    return;
  }
  EXPECT_EQ(answers.at(0),
            error("invalid_output", "The ardel's answer came back in a form the board can't show. Try again."));
  // Only the student's own item: nothing of the reply is stored.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM board_items"), 1);
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM cards"), 0);
}

// Absent and malformed are different cases: an object without move and blocks is drawn, while a
// move that is text or a list, or blocks that are text or numbers, fails the turn.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DirectorReplyShapeTest,
    ::testing::Values(ReplyShape{"BlocksText", {{"move", {{"say", "x"}}}, {"blocks", "nope"}}, false},
                      ReplyShape{"BlocksOfNumbers", {{"move", {{"say", "x"}}}, {"blocks", {1, 2}}}, false},
                      ReplyShape{"MoveText", {{"move", "explain"}, {"blocks", Json::array()}}, false},
                      ReplyShape{"MoveList", {{"move", Json::array()}, {"blocks", Json::array()}}, false},
                      ReplyShape{"NullResult", nullptr, false},
                      ReplyShape{"ListResult", Json::array({{{"move", {{"say", "x"}}}}}), false},
                      ReplyShape{"NoMoveNoBlocks", Json::object(), true},
                      ReplyShape{
                          "FlashcardBlocks",
                          {{"move", {{"say", "x"}}},
                           {"blocks", {{{"type", "flashcard"}, {"id", "f1"}, {"front", "a"}, {"back", "b"}}}}},
                          true}),
    [](const ::testing::TestParamInfo<ReplyShape>& shape) { return std::string(shape.param.name); });

TEST_F(SessionTurnTest, TheContextCarriesTheCourseModelAndTheAssignment) {
  sql().execute("INSERT INTO course_meta (course_id, title, code) VALUES (?1, 'Biology', 'BIO 1')", course);
  // Adds a unit with its concepts numbered from zero in the order given. An absent start or end
  // date is stored as NULL.
  const auto unit = [&](int position, const char* title, const std::optional<std::string>& starts,
                        const std::optional<std::string>& ends, std::vector<std::string> concepts) {
    sql().execute("INSERT INTO units (course_id, position, title, starts, ends) VALUES (?1, ?2, ?3, ?4, ?5)",
                  course, position, title, starts, ends);
    const std::int64_t id = sql().last_insert_rowid();
    for (std::size_t i = 0; i < concepts.size(); ++i)
      sql().execute("INSERT INTO concepts (unit_id, position, name) VALUES (?1, ?2, ?3)", id,
                    static_cast<std::int64_t>(i), concepts[i]);
  };
  // The dates are far enough apart that the result does not depend on the day of the run: "Past"
  // is over, "Now" began in 2001 with no end, and "Exam units" starts in the year 9000.
  unit(0, "Past", "2000-01-01", "2000-12-31", {"atoms"});
  unit(1, "Now", "2001-01-01", std::nullopt, {"cells", "genes"});
  unit(2, "Exam units", "9000-01-01", std::nullopt, {"cells", "tissue"});
  // One assessment is past and four lie ahead, one more than the three deadlines expected below.
  // Only "Exam" names units, and it lists them against their position order.
  for (const auto& [position, title, due] :
       std::vector<std::tuple<int, std::string, std::string>>{{0, "Old quiz", "2000-01-01"},
                                                              {1, "Exam", "9999-01-01T10:00"},
                                                              {2, "Lab", "9999-02-01"},
                                                              {3, "Essay", "9999-03-01"},
                                                              {4, "Late", "9999-04-01"}})
    sql().execute(
        "INSERT INTO assessments (course_id, position, title, due, unit_titles) VALUES (?1, ?2, ?3, ?4, ?5)",
        course, position, title, due, position == 1 ? R"(["Exam units","Now"])" : "[]");
  const std::int64_t essay = add_assignment(course, "essay");
  // Assessment ids start at 1 in the fresh database, so id 2 is "Exam", which sits at position 1.
  sql().execute(
      "UPDATE assignments SET questions = ?1, assessment_id = 2 WHERE id = ?2",
      R"([{"label":"1","text":"Why?","concepts":["genes","proteins"]},{"label":"2","text":"How?","concepts":[]}])",
      essay);
  const std::int64_t plain = add_session(course, "course");
  const std::int64_t with_assignment = add_session(course, "course", essay);

  run_in_order({director_rule({{"action", "explain"}}, Json::array())}, {step(plain), step(with_assignment)});
  const auto sent = requests("directorStep");
  ASSERT_EQ(sent.size(), 2u);
  const Json& general = sent[0]["context"];
  // Code and title from the course's metadata take the place of its plain name "Bio".
  EXPECT_EQ(general["course"], "BIO 1 Biology");
  EXPECT_EQ(general["unit"], "Now");
  EXPECT_EQ(general["concepts"], Json::array({"cells", "genes"}));
  // "Old quiz" is left out as past, and "Late" because the list stops at the three nearest.
  EXPECT_EQ(general["deadlines"],
            Json::array({"Exam due 9999-01-01T10:00", "Lab due 9999-02-01", "Essay due 9999-03-01"}));
  EXPECT_EQ(general["assignment"], nullptr);
  EXPECT_EQ(general["minutes"], 0);
  EXPECT_EQ(general["cardsDue"], 0);
  EXPECT_EQ(sent[0]["judge"], nullptr);

  // The assignment's assessment chooses the units; its questions bring the judge.
  const Json& assigned = sent[1]["context"];
  EXPECT_EQ(assigned["unit"], "Now");
  // Units follow their position, not the order the assessment lists them in, and "cells" appears
  // twice because both units have it. From the questions, "genes" is already present and adds
  // nothing, while "proteins" is appended.
  EXPECT_EQ(assigned["concepts"], Json::array({"cells", "genes", "cells", "tissue", "proteins"}));
  // The due time comes from the linked assessment, and the questions are passed on without their
  // concepts.
  EXPECT_EQ(assigned["assignment"], Json::parse(R"({"due":"9999-01-01T10:00","name":"essay",
    "questions":[{"label":"1","text":"Why?"},{"label":"2","text":"How?"}]})"));
  EXPECT_EQ(assigned["track"], nullptr);
  EXPECT_TRUE(sent[1]["judge"].contains("model"));
}

TEST_F(SessionTurnTest, AClaimIsConfirmedOnceTheDirectorHasAnsweredIt) {
  const auto folder = home.root() / "Chem";
  std::filesystem::create_directories(folder / "essay");
  std::ofstream(folder / "essay" / "sketch.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8);
  // Inserted by hand because add_course would store a made-up folder, and this course needs the
  // real directory created above.
  sql().execute("INSERT INTO courses (name, folder) VALUES ('Chem', ?1)", folder.string());
  const std::int64_t chem = sql().last_insert_rowid();
  // The assignment's folder is stored relative to the course and matches the subdirectory created
  // above.
  const std::int64_t essay = add_assignment(chem, "essay");
  sql().execute("INSERT INTO assignment_setup (assignment_id, scope) VALUES (?1, '{\"summary\":\"s\"}')", essay);
  // One bound id serves both rows. The positions make "Outline" the current milestone and "Draft"
  // the one after it.
  sql().execute(
      "INSERT INTO milestones (assignment_id, position, title) VALUES (?1, 0, 'Outline'), (?1, 1, 'Draft')",
      essay);
  const std::int64_t id = add_session(chem, "assignment", essay);

  // Both turns claim the milestone. The first claim is left pending with the director's answer;
  // the second confirms it.
  const auto answers = run_in_order({director_rule({{"action", "explain"}}, Json::array())},
                                    {step(id, {{"request", "I'm done"}, {"claim", true}}),
                                     step(id, {{"request", "really done"}, {"claim", true}})});
  ASSERT_TRUE(answers.at(0).contains("items")) << answers.at(0);
  EXPECT_EQ(answers.at(0)["milestone"]["title"], "Outline");
  EXPECT_EQ(answers.at(0)["claimPending"], true);
  EXPECT_EQ(answers.at(0)["items"].size(), 2u);

  const Json& view = answers.at(1);
  ASSERT_TRUE(view.contains("items")) << view;
  EXPECT_EQ(view["milestone"]["title"], "Draft");
  EXPECT_EQ(view["claimPending"], false);
  // Two items from the first turn, then the student's message, the completion notice and the
  // director's item. The notice takes position 3, so the director's key ends in 4.
  ASSERT_EQ(view["items"].size(), 5u);
  EXPECT_EQ(view["items"][2]["student"], "really done");
  EXPECT_EQ(view["items"][3]["say"], "Marked done \u2014 on to the next one.");
  EXPECT_EQ(view["items"][3]["milestone"], Json({{"done", "Outline"}, {"next", "Draft"}}));
  EXPECT_EQ(view["items"][4]["key"], "s" + std::to_string(id) + "-4");

  const auto sent = requests("directorStep");
  ASSERT_EQ(sent.size(), 2u);
  const Json& first = sent[0]["context"]["track"];
  EXPECT_EQ(first["claimed"], true);
  EXPECT_EQ(first["claimChecked"], false);
  EXPECT_EQ(first["opening"], true);
  EXPECT_EQ(first["milestone"]["title"], "Outline");
  // The director is given a number counted from one, so position 0 of two milestones reads as 1 of
  // 2.
  EXPECT_EQ(first["milestone"]["n"], 1);
  EXPECT_EQ(first["milestone"]["of"], 2);
  EXPECT_EQ(first["scope"], Json({{"summary", "s"}}));
  // The completion is recorded before the director is asked, so this step already opens "Draft"
  // and does not carry the request that closed "Outline".
  EXPECT_EQ(sent[1]["context"]["request"], nullptr);
  EXPECT_EQ(sent[1]["context"]["track"]["milestone"]["title"], "Draft");
  EXPECT_EQ(sent[1]["context"]["track"]["opening"], true);

  EXPECT_EQ(value<std::string>("SELECT status FROM milestones WHERE title = 'Outline'"), "done");
  // The inner query sorts by id first so that the joined text follows the order of writing. Each
  // turn adds a request and a claim, and the completion follows the second claim.
  EXPECT_EQ(value<std::string>("SELECT group_concat(kind, ' ') FROM (SELECT kind FROM events ORDER BY id)"),
            "request done_claim request done_claim milestone_done");
}

TEST_F(SessionTurnTest, StartTurnAndEndOneSession) {
  const auto answers = run_in_order(
      {director_rule({{"action", "wrap_up"}, {"say", "Bye"}}, Json::array()),
       {{"method", "reflect"}, {"result", {{"data", {{"did", {"wrapped up"}}, {"nextTime", "more"}}}}}}},
      {call("start_session", {{"courseId", course}}), step(session), call("end_session", {{"sessionId", session}}),
       call("latest_session", {{"courseId", course}})});
  // The course already has an open session, and starting one gives that session back instead of a
  // new one.
  EXPECT_EQ(answers.at(0)["id"], session);
  // The step sent no request, so there is no student item and the director's item comes first.
  EXPECT_EQ(answers.at(1)["items"][0]["wrapUp"], true);
  EXPECT_EQ(answers.at(2)["did"], Json::array({"wrapped up"}));
  EXPECT_EQ(answers.at(2)["moves"], 1);
  // The summary answered at the end of the session must be the same one read back later, which
  // shows that it was stored.
  EXPECT_EQ(answers.at(3)["summary"], answers.at(2));
  EXPECT_NE(answers.at(3)["endedAt"], nullptr);
}

}  // namespace
}  // namespace ardel::testing
