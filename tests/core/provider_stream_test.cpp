// The provider's answer read as it streams: slow streams go on, silent and cut ones fail,
// errors inside a stream keep their meaning, thinking comes back whole, and answers too deep
// or too large fail their own request only.

#include <algorithm>
#include <limits>

#include "core/core_fixture.hpp"

namespace ardel::testing {
namespace {

using std::chrono::milliseconds;

// Serves both as the tool input the mock answers with and as the data expected in the result.
const Json kTidied = {{"notebook", "- tidied"}};

// The notebook can be given so that a mock can tell one request from another by a text in its
// body.
Json tidy(const Json& access, const std::string& notebook = "- n") {
  return {{"input", {{"notebook", notebook}}}, {"reflection", access}};
}

// The complete answer as separate events, so that tests can drop, delay, cut or insert single ones
// by position.
std::vector<std::string> tidied_events() { return message_events(tool_answer(kTidied)); }

// The blank line at the end is what completes a server-sent event. dump() without an indent writes
// no line breaks, so one data line holds the whole JSON. The data must have a text "type", since
// the event's name is taken from it.
std::string event(const Json& data) {
  return "event: " + data["type"].get<std::string>() + "\ndata: " + data.dump() + "\n\n";
}

// A JSON text of `levels` nested lists.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

class ProviderStreamTest : public CoreTest {
 protected:
  // The time is handed back through took so that the reply can stay the return value. The steady
  // clock keeps changes of the system time out of the measurement, and parts of a millisecond are
  // dropped.
  Json call_timed(const Json& params, milliseconds& took) {
    const auto started = std::chrono::steady_clock::now();
    Json reply = core->call("tidyNotebook", params);
    took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    return reply;
  }
};

// The silence limit must count from the last piece received, not from the start of the request.
// The pings go in behind the first event, so the message still opens the stream and its closing
// events still come last.
TEST_F(ProviderStreamTest, AStreamThatKeepsComingGoesOnFarPastTheSilenceLimit) {
  // 24 events 200 ms apart: about 4.8 s, over three times the silence limit.
  std::vector<std::string> events = tidied_events();
  while (events.size() < 24) events.insert(events.begin() + 1, event({{"type", "ping"}}));
  serve({MockResponse::events(events, milliseconds(200))}, {"ARDEL_CORE_SILENCE_MS=1500"});
  milliseconds took{};
  const Json reply = call_timed(tidy(access()), took);
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["data"], kTidied);
  // 24 events have 23 gaps of 200 ms, 4.6 s in all, so the bound holds even if the first event is
  // sent at once.
  EXPECT_GE(took, milliseconds(4500));
  const Json call = reply["result"]["calls"][0];
  EXPECT_EQ(call["ok"], true);
  // The four counts come from the usage of the mock's answer; the pings in between must not
  // disturb them.
  EXPECT_EQ(call["inputTokens"], 100);
  EXPECT_EQ(call["outputTokens"], 50);
  EXPECT_EQ(call["cacheReadTokens"], 10);
  EXPECT_EQ(call["cacheWriteTokens"], 5);
}

TEST_F(ProviderStreamTest, AStreamThatKeepsComingStillEndsAtTheRequestsDeadline) {
  std::vector<std::string> events = tidied_events();
  while (events.size() < 40) events.insert(events.begin() + 1, event({{"type", "ping"}}));
  // The gaps of 200 ms never reach the silence limit of 1500 ms, so only the deadline of 2000 ms
  // can end this stream.
  serve({MockResponse::events(events, milliseconds(200))},
        {"ARDEL_CORE_SILENCE_MS=1500", "ARDEL_CORE_DEADLINE_MS=2000"});
  milliseconds took{};
  const Json reply = call_timed(tidy(access()), took);
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_EQ(reply["error"]["message"], "The model took too long to answer.");
  // Ending after the deadline but before the stream's own end is the point; the margin above 2 s
  // is for slow machines and a late look at the clock.
  EXPECT_LT(took, milliseconds(7000));  // the whole stream takes 8 s
}

TEST_F(ProviderStreamTest, AStreamThatFallsSilentIsATimeOutWithinTheSilenceLimit) {
  std::vector<std::string> events = tidied_events();
  MockResponse silent = MockResponse::events({events[0], events[1], events[2]});
  // Three events arrive and the fourth is due after two minutes, so the silence begins inside an
  // answer that has already started.
  silent.pieces.push_back({std::chrono::minutes(2), events[3]});
  serve({silent}, {"ARDEL_CORE_SILENCE_MS=1000"});
  milliseconds took{};
  const Json reply = call_timed(tidy(access()), took);
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_EQ(reply["error"]["message"], "The model took too long to answer.");
  EXPECT_EQ(reply["error"]["calls"].size(), 1u);
  // The lower bound shows that the limit was really waited for, and that the failure is not some
  // earlier one with the same kind.
  EXPECT_GE(took, milliseconds(1000));
  EXPECT_LT(took, milliseconds(15'000));  // the silence limit and libcurl's once-a-second look
}

TEST_F(ProviderStreamTest, AStreamCutOrEndedBeforeItsMessageIsANetworkFailure) {
  const std::vector<std::string> events = tidied_events();
  // The first four events start the message but do not finish it. One answer then breaks the
  // connection, another ends in the regular way; without the end of the message both count as a
  // failed connection.
  const std::vector<std::string> half(events.begin(), events.begin() + 4);
  MockResponse cut = MockResponse::events(half);
  cut.cut = true;
  MockResponse ended = MockResponse::events(half);
  // Twenty characters of the third event leave it without its closing blank line, so the break
  // falls within an event and not between two.
  MockResponse cut_in_an_event = MockResponse::events({events[0], events[1], events[2].substr(0, 20)});
  cut_in_an_event.cut = true;
  for (const MockResponse& answer : {cut, ended, cut_in_an_event}) {
    serve({answer});
    const Json reply = core->call("tidyNotebook", tidy(access()));
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "network");
    EXPECT_EQ(reply["error"]["message"], "The connection to the model provider failed.");
    ASSERT_EQ(reply["error"]["calls"].size(), 1u);
    EXPECT_EQ(reply["error"]["calls"][0]["ok"], false);
    // A broken stream is not asked for again: the server saw just the one request.
    EXPECT_EQ(server->requests().size(), 1u);
  }
}

TEST_F(ProviderStreamTest, AnErrorInsideAStreamKeepsItsMeaning) {
  const std::vector<std::string> events = tidied_events();
  // The error follows an event that has begun the message, so it is found while reading the body
  // and its kind has to be taken from the event's own error type.
  auto failing = [&](const std::string& type, const std::string& message) {
    return MockResponse::events(
        {events[0], event({{"type", "error"}, {"error", {{"type", type}, {"message", message}}}})});
  };
  struct Case {
    std::string name;
    std::vector<MockResponse> answers;
    std::string kind;  // empty: a result
    std::string message;
    std::size_t calls;
  };
  const std::vector<Case> cases = {
      {"overloaded, then answered", {failing("overloaded_error", "Overloaded"), answer_with(kTidied)}, "", "", 2},
      {"refused", {failing("authentication_error", "bad key")}, "auth", "refused your sign-in", 1},
      {"an error of its own",
       {failing("api_error", "Internal trouble")},
       "server",
       "The model provider answered with an error: Internal trouble",
       1},
  };
  for (const Case& failure : cases) {
    SCOPED_TRACE(failure.name);
    serve(failure.answers);
    const Json reply = core->call("tidyNotebook", tidy(access()));
    if (failure.kind.empty()) {
      ASSERT_TRUE(reply.contains("result")) << reply.dump();
      EXPECT_EQ(reply["result"]["calls"].size(), failure.calls);
      // The overloaded attempt stays on record with its type and message although the request as a
      // whole succeeded on the second try.
      EXPECT_EQ(reply["result"]["calls"][0]["error"], "error event overloaded_error: Overloaded");
      // What follows reads the "error" part, which a successful reply does not have.
      continue;
    }
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], failure.kind);
    EXPECT_NE(reply["error"]["message"].get<std::string>().find(failure.message), std::string::npos)
        << reply["error"]["message"];
    EXPECT_EQ(reply["error"]["calls"].size(), failure.calls);
  }
}

TEST_F(ProviderStreamTest, ThinkingAndTextComeBackWholeWithTheirSignatureInTheNextTurn) {
  // A notebook of blanks is not accepted as an answer, so the component asks once more. That
  // second request is what this test needs, because it has to repeat the first answer to the
  // provider.
  Json answer = tool_answer({{"notebook", "   "}});
  Json& content = answer["content"];
  // Each insert goes to the front, so the last one ends up first: thinking, then text, then the
  // tool call. The reference content points into answer and changes it in place.
  content.insert(content.begin(), Json{{"type", "text"}, {"text", "Tidying the notebook now."}});
  content.insert(
      content.begin(),
      Json{{"type", "thinking"}, {"thinking", "The notes repeat; merge them."}, {"signature", "sig-abc"}});
  serve({MockResponse::events(message_events(answer)), answer_with(kTidied)});
  const Json reply = core->call("tidyNotebook", tidy(access("claude-haiku-5-5", "medium")));
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const auto bodies = provider_bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // Message 0 is the first question and message 1 the model's answer to it. The whole list is
  // compared, so a lost signature, a changed order or a text put together wrongly from its pieces
  // all fail.
  EXPECT_EQ(bodies[1]["messages"][1]["content"], content);
}

TEST_F(ProviderStreamTest, AnAnswerNestedTooDeepFailsItsOwnRequestAndTheOthersGoOn) {
  const std::vector<std::string> events = tidied_events();
  // 200,000 levels are 400,000 characters, small in size but deep enough to exhaust the stack of
  // code that calls itself once for each level.
  const std::string deep = nested(200'000);
  // The same depth is put in three places: a whole JSON answer, the start event of a content
  // block, and the text of a tool's input.
  const std::string deep_message = R"({"type":"message","content":)" + deep + R"(,"usage":{}})";
  const std::string deep_event =
      R"(event: content_block_start
data: {"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"answer","input":)" +
      deep + "}}\n\n";
  // The tool's input in one piece that nests too deep.
  std::vector<std::string> deep_input;
  for (const std::string& one : events) {
    // The real input pieces are left out, so the deep piece is the only input the tool gets. In
    // its event it is just a string; the depth appears only once that string is parsed as JSON.
    if (one.find("input_json_delta") != std::string::npos) continue;
    deep_input.push_back(one);
    if (one.find("content_block_start") != std::string::npos)
      deep_input.push_back(event({{"type", "content_block_delta"},
                                  {"index", 0},
                                  {"delta", {{"type", "input_json_delta"}, {"partial_json", deep}}}}));
  }
  MockResponse deep_events = MockResponse::events({events[0], deep_event, events.back()});
  MockResponse whole = MockResponse::plain(200, deep_message);
  whole.headers.emplace_back("Content-Type", "application/json");
  for (const MockResponse& answer : {whole, deep_events, MockResponse::events(deep_input)}) {
    // A request that is slow to be answered runs beside the one that gets the deep answer.
    server = std::make_unique<MockHttpServer>([answer](const MockRequest& request) {
      // The mock tells the two requests apart by the notebook text. It holds its own copy of the
      // answer, because the server outlives the loop variable it was made from.
      if (request.body.find("slow one") == std::string::npos) return answer;
      MockResponse slow = answer_with(kTidied);
      // Half a second keeps this request open while the deep answer is being read beside it.
      slow.delay = milliseconds(500);
      return slow;
    });
    core = std::make_unique<CoreProcess>();
    ASSERT_TRUE(core->started());
    core->send(1, "tidyNotebook", tidy(access(), "slow one"));
    core->send(2, "tidyNotebook", tidy(access()));
    std::map<int, Json> replies;
    for (int i = 0; i < 2; ++i) {
      auto reply = core->next_reply();
      // A missing reply here means that the deep answer brought down the process and both requests
      // with it.
      ASSERT_TRUE(reply && reply->is_object()) << "the component stopped";
      // The replies can come in either order, so they are kept by id.
      replies[(*reply)["id"].get<int>()] = *reply;
    }
    EXPECT_TRUE(replies[1].contains("result")) << replies[1].dump();
    ASSERT_TRUE(replies[2].contains("error")) << replies[2].dump().substr(0, 300);
    EXPECT_EQ(replies[2]["error"]["kind"], "server");
    EXPECT_EQ(replies[2]["error"]["message"], "The model provider sent an answer Ardel couldn't read.");
    EXPECT_EQ(replies[2]["error"]["calls"].size(), 1u);
  }
}

TEST_F(ProviderStreamTest, AnAnswerOverTheSizeCapIsTooLargeAfterOneRequest) {
  // 32 MiB are 33,554,432 bytes; 1024 more put the body just over the cap.
  const std::size_t over = (32u << 20) + 1024;
  MockResponse with_length = MockResponse::plain(200, std::string(over, ' '));
  with_length.headers.emplace_back("Content-Type", "application/json");
  // Each filler piece is exactly one MiB: two characters of ": ", 2^20 - 3 of "x" and the line
  // break. The loop adds 33 of them. Comment lines carry no event, so the cap has to count
  // received bytes and not just the data of events.
  MockResponse chunked = MockResponse::events({tidied_events()[0]});
  // Comment lines of a megabyte each.
  for (std::size_t sent = 0; sent < over; sent += 1u << 20)
    chunked.pieces.push_back({{}, ": " + std::string((1u << 20) - 3, 'x') + "\n"});
  for (const MockResponse& answer : {with_length, chunked}) {
    serve({answer});
    const Json reply = core->call("tidyNotebook", tidy(access()));
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "server");
    EXPECT_EQ(reply["error"]["message"], "The answer from the model provider was too large for Ardel to read.");
    EXPECT_EQ(reply["error"]["calls"].size(), 1u);
    // A second try would bring the same size again, so there is none.
    EXPECT_EQ(server->requests().size(), 1u);
  }
}

// Answers of 30 MiB each, all being received at once: those the shared room holds (64 MiB)
// finish, and only the others fail, with a sentence that does not blame their size.
class AnswersAtOnceTest : public ProviderStreamTest, public ::testing::WithParamInterface<int> {};

TEST_P(AnswersAtOnceTest, TheAnswersTheRoomHoldsFinishAndOnlyTheOthersAreRefused) {
  const int count = GetParam();
  const std::vector<std::string> events = tidied_events();
  // The filler sits between the first event and the rest, so each answer holds its 30 MiB before
  // it can finish, and those that get through are complete messages.
  MockResponse large = MockResponse::events({events[0]});
  // After a pause in which every request's answer begins, 30 comment lines of a MiB each.
  for (int mebibyte = 0; mebibyte < 30; ++mebibyte)
    large.pieces.push_back(
        {milliseconds(mebibyte == 0 ? 1500 : 0), ": " + std::string((1u << 20) - 3, 'x') + "\n"});
  for (std::size_t i = 1; i < events.size(); ++i) large.pieces.push_back({{}, events[i]});
  serve({large});
  // All requests are sent before any reply is read, so that their answers overlap.
  for (int id = 1; id <= count; ++id) core->send(id, "tidyNotebook", tidy(access()));
  int finished = 0;
  for (int i = 0; i < count; ++i) {
    const auto reply = core->next_reply(std::chrono::seconds(120));
    ASSERT_TRUE(reply && reply->is_object()) << "the component stopped";
    if (reply->contains("result")) {
      EXPECT_EQ((*reply)["result"]["data"], kTidied);
      ++finished;
      continue;
    }
    ASSERT_TRUE(reply->contains("error")) << reply->dump().substr(0, 300);
    EXPECT_EQ((*reply)["error"]["kind"], "server");
    EXPECT_EQ((*reply)["error"]["message"], "Ardel is receiving too many answers at once. Try again in a moment.");
  }
  // Two answers need 60 MiB and fit into 64, three would need 90. More than two may finish, since
  // an answer that is done makes room for another, hence a lower bound and not an exact number.
  EXPECT_GE(finished, 2);
  // A refused answer is not asked for again, so there is one request for each id.
  EXPECT_EQ(server->requests().size(), static_cast<std::size_t>(count));
}

// With 3 requests one is too many for the room at the same time; with 5 most are.
INSTANTIATE_TEST_SUITE_P(Counts, AnswersAtOnceTest, ::testing::Values(3, 5));

// The tidied answer's events with `extra` events put in before the first block's delta.
std::vector<std::string> with_before_first_delta(const std::vector<std::string>& extra) {
  std::vector<std::string> events = tidied_events();
  auto first_delta = std::find_if(events.begin(), events.end(), [](const std::string& one) {
    return one.find("content_block_delta") != std::string::npos;
  });
  // The extra events land while the first block is open but still without its input, so damage
  // they do to the message shows when the next piece arrives. If there were no delta, they would
  // go to the end.
  events.insert(first_delta, extra.begin(), extra.end());
  return events;
}

TEST_F(ProviderStreamTest, AMessageDeltaChangesOnlyItsStopReasonItsStopSequenceAndTheUsage) {
  // Each value would replace the list of blocks if the delta were merged into the message as it
  // stands, and the next input piece would then find no block to join. The unchanged result shows
  // that "content" and "id" are ignored.
  for (const Json& content : {Json("x"), Json(5), Json::object(), Json::array({5}), Json(true)}) {
    SCOPED_TRACE(content.dump());
    const std::string delta = event({{"type", "message_delta"}, {"delta", {{"content", content}, {"id", 7}}}});
    serve({MockResponse::events(with_before_first_delta({delta}))});
    const Json reply = core->call("tidyNotebook", tidy(access()));
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    EXPECT_EQ(reply["result"]["data"], kTidied);
  }
}

TEST_F(ProviderStreamTest, AMessageDeltaThatDoesNotFitFailsItsOwnRequestAndTheComponentGoesOn) {
  // A number as the stop reason, a list as the stop sequence, and a delta that is not an object.
  // These are fields the component does take over, so a wrong type cannot be ignored as above.
  for (const Json& delta : {Json{{"stop_reason", 5}}, Json{{"stop_sequence", Json::array()}}, Json("x")}) {
    SCOPED_TRACE(delta.dump());
    const std::string bad = event({{"type", "message_delta"}, {"delta", delta}});
    // The second answer is for the second call. The first must not be tried again, or it would use
    // up that answer and come back with a result.
    serve({MockResponse::events(with_before_first_delta({bad})), answer_with(kTidied)});
    const Json reply = core->call("tidyNotebook", tidy(access()));
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "server");
    EXPECT_EQ(reply["error"]["message"], "The model provider sent an answer Ardel couldn't read.");
    EXPECT_EQ(reply["error"]["calls"].size(), 1u);
    // The same process is called again, which shows that the bad delta did no lasting harm.
    const Json next = core->call("tidyNotebook", tidy(access()));
    EXPECT_TRUE(next.contains("result")) << next.dump();
  }
}

// A tool's input cut in the middle of its JSON by the output limit.
std::vector<std::string> cut_at_the_limit(bool block_stopped, const std::string& stop_reason = "max_tokens") {
  const Json opened = {{"type", "tool_use"}, {"id", "toolu_1"}, {"name", "answer"}, {"input", Json::object()}};
  // The start is the full answer with its content emptied and no stop reason yet, as a message
  // looks before any block has arrived.
  Json start = tool_answer(kTidied);
  start["content"] = Json::array();
  start["stop_reason"] = nullptr;
  std::vector<std::string> events = {
      event({{"type", "message_start"}, {"message", start}}),
      event({{"type", "content_block_start"}, {"index", 0}, {"content_block", opened}}),
      event({{"type", "content_block_delta"},
             {"index", 0},
             {"delta", {{"type", "input_json_delta"}, {"partial_json", R"({"notebook": "- a very lo)"}}}})};
  // With false the message ends while its block is still open, the other way in which a limit can
  // cut an answer off.
  if (block_stopped) events.push_back(event({{"type", "content_block_stop"}, {"index", 0}}));
  // This later count of 8192 replaces the one the message started with, and the test looks for it
  // in the record of calls.
  events.push_back(event({{"type", "message_delta"},
                          {"delta", {{"stop_reason", stop_reason}, {"stop_sequence", nullptr}}},
                          {"usage", {{"output_tokens", 8192}}}}));
  events.push_back(event({{"type", "message_stop"}}));
  return events;
}

TEST_F(ProviderStreamTest, AToolAnswerCutAtTheOutputLimitIsAskedToBeShorter) {
  for (const bool block_stopped : {true, false}) {
    SCOPED_TRACE(block_stopped ? "with its block's stop" : "without its block's stop");
    serve({MockResponse::events(cut_at_the_limit(block_stopped)), answer_with({{"notebook", "- short"}})});
    const Json reply = core->call("tidyNotebook", tidy(access()));
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    EXPECT_EQ(reply["result"]["data"]["notebook"], "- short");
    EXPECT_EQ(reply["result"]["calls"].size(), 2u);
    EXPECT_EQ(reply["result"]["calls"][0]["outputTokens"], 8192);
    const auto bodies = provider_bodies();
    ASSERT_EQ(bodies.size(), 2u);
    // Messages 0 and 1 are the question and the cut answer; message 2 is the correction. It has to
    // name the id of the tool call it replies to, even though that call's input could not be read.
    const Json correction = bodies[1]["messages"][2]["content"][0];
    EXPECT_EQ(correction["type"], "tool_result");
    EXPECT_EQ(correction["tool_use_id"], "toolu_1");
    EXPECT_NE(correction["content"].get<std::string>().find(
                  "the answer was cut off at the output limit; give a shorter one"),
              std::string::npos);
  }
  // Not at the output limit, the same pieces are no answer that can be read.
  serve({MockResponse::events(cut_at_the_limit(true, "tool_use"))});
  // The only difference is the stop reason "tool_use". The broken JSON then has no known cause, so
  // the request fails and no shorter answer is asked for.
  const Json reply = core->call("tidyNotebook", tidy(access()));
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["message"], "The model provider sent an answer Ardel couldn't read.");
}

TEST_F(ProviderStreamTest, TokenCountsOutsideWhatCanBeRightMakeTheAnswerUnreadable) {
  // The largest unsigned and signed 64-bit numbers, a negative one, 2^53 + 1, which is the first
  // whole number a double cannot hold exactly, a fraction, and a number given as text.
  const std::vector<std::pair<std::string, Json>> cases = {
      {"input_tokens", Json(std::numeric_limits<std::uint64_t>::max())},
      {"output_tokens", Json(std::numeric_limits<std::int64_t>::max())},
      {"cache_read_input_tokens", Json(-5)},
      {"cache_creation_input_tokens", Json((std::uint64_t{1} << 53) + 1)},
      {"output_tokens", Json(1.5)},
      {"input_tokens", Json("100")},
  };
  for (const auto& [key, count] : cases) {
    SCOPED_TRACE(key + " " + count.dump());
    Json answer = tool_answer(kTidied);
    answer["usage"][key] = count;
    MockResponse whole = MockResponse::json(answer);
    std::vector<std::string> events = message_events(answer);
    // The count is put in again just before the last event, so the stream carries it in a late
    // message_delta as well as in the answer's own usage.
    events.insert(events.end() - 1,
                  event({{"type", "message_delta"}, {"delta", Json::object()}, {"usage", {{key, count}}}}));
    for (const MockResponse& reading : {whole, MockResponse::events(events)}) {
      serve({reading});
      const Json reply = core->call("tidyNotebook", tidy(access()));
      ASSERT_TRUE(reply.contains("error")) << reply.dump();
      EXPECT_EQ(reply["error"]["kind"], "server");
      EXPECT_EQ(reply["error"]["message"], "The model provider sent an answer Ardel couldn't read.");
      ASSERT_EQ(reply["error"]["calls"].size(), 1u);
      const Json call = reply["error"]["calls"][0];
      // All four counts must be 0, also the three that were right: the usage of an unreadable
      // answer is dropped as a whole.
      for (const char* counted : {"inputTokens", "outputTokens", "cacheReadTokens", "cacheWriteTokens"})
        EXPECT_EQ(call[counted], 0) << counted;
      // The cost may be unknown or next to nothing; a count near 2^64 let into the sum would give
      // an enormous amount.
      EXPECT_TRUE(call["costUsd"].is_null() || call["costUsd"].get<double>() < 0.01) << call.dump();
    }
  }
}

}  // namespace
}  // namespace ardel::testing
