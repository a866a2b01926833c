// The provider's answer read as it streams: slow streams go on, silent and cut ones fail,
// errors inside a stream keep their meaning, thinking comes back whole, and answers too deep
// or too large fail their own request only.

#include "core/core_fixture.hpp"

namespace ardel::testing {
namespace {

using std::chrono::milliseconds;

const Json kTidied = {{"notebook", "- tidied"}};

Json tidy(const Json& access, const std::string& notebook = "- n") {
  return {{"input", {{"notebook", notebook}}}, {"reflection", access}};
}

std::vector<std::string> tidied_events() { return message_events(tool_answer(kTidied)); }

std::string event(const Json& data) {
  return "event: " + data["type"].get<std::string>() + "\ndata: " + data.dump() + "\n\n";
}

// A JSON text of `levels` nested lists.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

class ProviderStreamTest : public CoreTest {
 protected:
  Json call_timed(const Json& params, milliseconds& took) {
    const auto started = std::chrono::steady_clock::now();
    Json reply = core->call("tidyNotebook", params);
    took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
    return reply;
  }
};

TEST_F(ProviderStreamTest, AStreamThatKeepsComingGoesOnFarPastTheSilenceLimit) {
  // 24 events 200 ms apart: about 4.8 s, over three times the silence limit.
  std::vector<std::string> events = tidied_events();
  while (events.size() < 24) events.insert(events.begin() + 1, event({{"type", "ping"}}));
  serve({MockResponse::events(events, milliseconds(200))}, {"ARDEL_CORE_SILENCE_MS=1500"});
  milliseconds took{};
  const Json reply = call_timed(tidy(access()), took);
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  EXPECT_EQ(reply["result"]["data"], kTidied);
  EXPECT_GE(took, milliseconds(4500));
  const Json call = reply["result"]["calls"][0];
  EXPECT_EQ(call["ok"], true);
  EXPECT_EQ(call["inputTokens"], 100);
  EXPECT_EQ(call["outputTokens"], 50);
  EXPECT_EQ(call["cacheReadTokens"], 10);
  EXPECT_EQ(call["cacheWriteTokens"], 5);
}

TEST_F(ProviderStreamTest, AStreamThatKeepsComingStillEndsAtTheRequestsDeadline) {
  std::vector<std::string> events = tidied_events();
  while (events.size() < 40) events.insert(events.begin() + 1, event({{"type", "ping"}}));
  serve({MockResponse::events(events, milliseconds(200))},
        {"ARDEL_CORE_SILENCE_MS=1500", "ARDEL_CORE_DEADLINE_MS=2000"});
  milliseconds took{};
  const Json reply = call_timed(tidy(access()), took);
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_EQ(reply["error"]["message"], "The model took too long to answer.");
  EXPECT_LT(took, milliseconds(7000));  // the whole stream takes 8 s
}

TEST_F(ProviderStreamTest, AStreamThatFallsSilentIsATimeOutWithinTheSilenceLimit) {
  std::vector<std::string> events = tidied_events();
  MockResponse silent = MockResponse::events({events[0], events[1], events[2]});
  silent.pieces.push_back({std::chrono::minutes(2), events[3]});
  serve({silent}, {"ARDEL_CORE_SILENCE_MS=1000"});
  milliseconds took{};
  const Json reply = call_timed(tidy(access()), took);
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_EQ(reply["error"]["message"], "The model took too long to answer.");
  EXPECT_EQ(reply["error"]["calls"].size(), 1u);
  EXPECT_GE(took, milliseconds(1000));
  EXPECT_LT(took, milliseconds(15'000));  // the silence limit and libcurl's once-a-second look
}

TEST_F(ProviderStreamTest, AStreamCutOrEndedBeforeItsMessageIsANetworkFailure) {
  const std::vector<std::string> events = tidied_events();
  const std::vector<std::string> half(events.begin(), events.begin() + 4);
  MockResponse cut = MockResponse::events(half);
  cut.cut = true;
  MockResponse ended = MockResponse::events(half);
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
    EXPECT_EQ(server->requests().size(), 1u);
  }
}

TEST_F(ProviderStreamTest, AnErrorInsideAStreamKeepsItsMeaning) {
  const std::vector<std::string> events = tidied_events();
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
      EXPECT_EQ(reply["result"]["calls"][0]["error"], "error event overloaded_error: Overloaded");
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
  Json answer = tool_answer({{"notebook", "   "}});
  Json& content = answer["content"];
  content.insert(content.begin(), Json{{"type", "text"}, {"text", "Tidying the notebook now."}});
  content.insert(
      content.begin(),
      Json{{"type", "thinking"}, {"thinking", "The notes repeat; merge them."}, {"signature", "sig-abc"}});
  serve({MockResponse::events(message_events(answer)), answer_with(kTidied)});
  const Json reply = core->call("tidyNotebook", tidy(access("claude-haiku-5-5", "medium")));
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  const auto bodies = provider_bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[1]["messages"][1]["content"], content);
}

TEST_F(ProviderStreamTest, AnAnswerNestedTooDeepFailsItsOwnRequestAndTheOthersGoOn) {
  const std::vector<std::string> events = tidied_events();
  const std::string deep = nested(200'000);
  const std::string deep_message = R"({"type":"message","content":)" + deep + R"(,"usage":{}})";
  const std::string deep_event =
      R"(event: content_block_start
data: {"type":"content_block_start","index":0,"content_block":{"type":"tool_use","id":"t","name":"answer","input":)" +
      deep + "}}\n\n";
  // The tool's input in one piece that nests too deep.
  std::vector<std::string> deep_input;
  for (const std::string& one : events) {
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
      if (request.body.find("slow one") == std::string::npos) return answer;
      MockResponse slow = answer_with(kTidied);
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
      ASSERT_TRUE(reply && reply->is_object()) << "the component stopped";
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
  const std::size_t over = (32u << 20) + 1024;
  MockResponse with_length = MockResponse::plain(200, std::string(over, ' '));
  with_length.headers.emplace_back("Content-Type", "application/json");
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
    EXPECT_EQ(server->requests().size(), 1u);
  }
}

}  // namespace
}  // namespace ardel::testing
