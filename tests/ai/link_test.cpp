// The link through a real child process: the scripted stand-in.

#include <signal.h>

#include <future>
#include <thread>

#include "ai/component.hpp"
#include "ai/link_fixture.hpp"

namespace ardel::testing {
namespace {

using Json = nlohmann::json;

// Answers a request that was waiting when the component's output ended; kLost answers one that
// could not be written to it.
constexpr std::string_view kStopped = "The AI component stopped unexpectedly. Try again.";
constexpr std::string_view kLost = "Lost the AI component. Try again.";
constexpr std::string_view kTooDeep = "The AI component's reply nests too deeply to read.";

class LinkTest : public ::testing::Test {
 protected:
  Expected<Json, AiError> call(AiProcess& ai, std::string method, Json params = Json::object()) {
    return workers.run(ai_call(ai, std::move(method), std::move(params)));
  }

  TempHome home;
  Workers workers;
};

// One reply line, and what the waiting request gets from it.
struct ReplyCase {
  const char* name;
  Json rule;
  Expected<Json, AiError> expected;
};

class ReplyOutcomeTest : public LinkTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyOutcomeTest, CompletesTheRequestWithWhatTheLineHolds) {
  Json rule = GetParam().rule;
  rule["method"] = "ask";
  StandIn standin(home, {{"rules", {rule}}});
  AiProcess ai(standin_options());
  Expected<Json, AiError> outcome = call(ai, "ask");
  const auto& expected = GetParam().expected;
  ASSERT_EQ(outcome.has_value(), expected.has_value()) << (outcome ? outcome->dump() : outcome.error().message);
  if (expected)
    EXPECT_EQ(*outcome, *expected);
  else
    EXPECT_EQ(outcome.error(), expected.error());
  // An answered request must leave the table, whether it succeeded or failed.
  EXPECT_EQ(pending_request_count(ai), 0u);
}

// Optional parts are left out here and come back as the nullopts of the expected CallRecord.
const Json kCall = {{"providerId", "ardel"}, {"model", "m"},      {"mode", "text"},
                    {"inputTokens", 1},      {"outputTokens", 2}, {"cacheReadTokens", 0},
                    {"cacheWriteTokens", 0}, {"latencyMs", 5},    {"ok", false}};

AiError with_calls(AiError error, std::vector<CallRecord> calls) {
  error.calls = std::move(calls);
  return error;
}

// Lines the reader must skip; each would wrongly answer request 0 if it were taken.
const Json kSkippedLines = Json::array(
    {R"({"id":"0","result":"wrong"})", R"({"id":-1,"result":"wrong"})", R"({"id":0.0,"result":"wrong"})",
     R"({"id":0e0,"result":"wrong"})", R"({"id":1.5,"result":"wrong"})", R"([{"id":0,"result":"wrong"}])",
     R"({"result":"wrong"})", R"({"id":0,"result":"wrong"} {"id":0})", "", "plain log text",
     R"({"id":18446744073709551616,"result":"wrong"})", R"({"id":7,"result":"nobody asked"})"});

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyOutcomeTest,
    ::testing::Values(
        ReplyCase{"ResultObject", {{"result", {{"a", 1}}}}, Json{{"a", 1}}},
        ReplyCase{"NeitherResultNorError", {{"reply", Json::object()}}, Json()},
        ReplyCase{"ErrorKindTheSystemNeverMakes",
                  {{"error", {{"kind", "rate_limit"}, {"message", "Slow down."}}}},
                  unexpected(new_ai_error("rate_limit", "Slow down."))},
        ReplyCase{"ErrorKeepsItsCalls",
                  {{"error", {{"kind", "invalid_output"}, {"message", "m"}, {"calls", {kCall}}}}},
                  unexpected(with_calls(new_ai_error("invalid_output", "m"),
                                        {CallRecord{std::nullopt, "ardel", "m", "text", 1, 2, 0, 0, std::nullopt,
                                                    5, false, std::nullopt}}))},
        ReplyCase{"ErrorStringBesideResult",
                  {{"reply", {{"error", "boom"}, {"result", 1}}}},
                  unexpected(new_ai_error("server", "\"boom\""))},
        ReplyCase{"ErrorNull", {{"reply", {{"error", nullptr}}}}, unexpected(new_ai_error("server", "null"))},
        ReplyCase{"ErrorWithBadCallsIsItsCompactText",
                  {{"error", {{"message", "m"}, {"kind", "k"}, {"calls", nullptr}}}},
                  unexpected(new_ai_error("server", R"({"calls":null,"kind":"k","message":"m"})"))},
        ReplyCase{"CrLfLineEnd", {{"crlf", true}, {"result", "fine"}}, Json("fine")},
        ReplyCase{"RepeatedKeyKeepsLaterValue", {{"lines", {R"({"id":0,"result":1,"result":2})"}}}, Json(2)},
        ReplyCase{"SkippedLinesBeforeTheReply", {{"lines", kSkippedLines}, {"result", "right"}}, Json("right")},
        ReplyCase{
            "LoneSurrogatesReadAsReplacementCharacters",
            {{"lines", {R"({"id":0,"result":["a\ud800b","\udc00","\uD83D\u0041","\ud83d\ude00","\\ud800"]})"}}},
            Json::array({"a\uFFFDb", "\uFFFD", "\uFFFDA", "\U0001F600", "\\ud800"})},
        ReplyCase{"ReplyTooDeepToReadFailsItsRequest",
                  {{"lines", {R"({"id":0,"error":)" + std::string(30'000, '[') + std::string(30'000, ']') + "}"}}},
                  unexpected(new_ai_error("server", kTooDeep))},
        ReplyCase{
            "IdAfterTheTooDeepPartIsFound",
            {{"lines", {R"({"result":{"a":)" + std::string(300, '[') + std::string(300, ']') + R"(},"id":0})"}}},
            unexpected(new_ai_error("server", kTooDeep))}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LinkTest, IdsCountFromZeroAndGoOnAcrossRestarts) {
  StandIn standin(home, {{"rules", {{{"method", "last"}, {"result", 1}, {"exit", "after"}}, {{"result", 1}}}}});
  AiProcess ai(standin_options());
  ASSERT_TRUE(call(ai, "first"));
  ASSERT_TRUE(call(ai, "last"));  // the component exits after answering
  // Once its output has ended, the next request sees it dead.
  const auto output_ended = [&ai] {
    std::lock_guard guard(ai.process_lock);
    return ai.child == nullptr || ai.child->output_ended->load();
  };
  // Without this wait the request below could be written to the dying component and fail. The time
  // limit turns a hang into a failed assertion.
  for (auto until = std::chrono::steady_clock::now() + 30s;
       !output_ended() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(output_ended());
  ASSERT_TRUE(call(ai, "again"));
  std::vector<Json> requests = standin.requests();
  ASSERT_EQ(requests.size(), 3u);
  // The record spans both component processes: ids 0 and 1 went to the first and 2 to the second,
  // so a restart does not reuse an id.
  for (std::uint64_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i]["id"], i);
}

TEST_F(LinkTest, RequestIsOneCompactLineWithKeysInAscendingOrder) {
  StandIn standin(home, {{"rules", {{{"result", 1}}}}});
  AiProcess ai(standin_options());
  Json params = {{"zeta", {{"b", 2}, {"a", "line\nbreak"}}}, {"alpha", 1.5}};
  ASSERT_TRUE(call(ai, "readSyllabus", params));
  // Compared as text, because parsing would hide key order and spacing. The line feed inside the
  // value must go out as the two characters \n: a raw one would end the request line early.
  EXPECT_EQ(standin.request_lines(),
            std::vector<std::string>{
                R"({"id":0,"method":"readSyllabus","params":{"alpha":1.5,"zeta":{"a":"line\nbreak","b":2}}})"});
}

TEST_F(LinkTest, ConcurrentRequestsAreMatchedByIdWhateverOrderTheRepliesCome) {
  // Half of the requests, those with an even `n`, are answered 200 ms late, so later odd ones
  // overtake them. They match both rules, and the first must win for the delay to apply.
  StandIn standin(
      home,
      {{"rules", {{{"params", {{"slow", true}}}, {"delayMs", 200}, {"echo", "params"}}, {{"echo", "params"}}}}});
  AiProcess ai(standin_options());
  std::vector<Pending<Expected<Json, AiError>>> replies;
  replies.reserve(40);
  for (int i = 0; i < 40; ++i)
    replies.push_back(workers.start(ai_call(ai, "echo", {{"n", i}, {"slow", i % 2 == 0}})));
  for (int i = 0; i < 40; ++i) {
    auto reply = replies[i].get();
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ((*reply)["n"], i);
  }
}

TEST_F(LinkTest, LateAndRepeatedRepliesAreSkipped) {
  // Request 0 gives up at 500 ms; its reply comes at 700 ms, while request 2 waits.
  StandIn standin(home, {{"rules",
                          {{{"method", "slow"}, {"delayMs", 700}, {"result", "late"}},
                           {{"method", "twice"}, {"repeat", 2}, {"result", "once"}},
                           {{"method", "after"}, {"delayMs", 300}, {"result", "after"}}}}});
  AiProcess ai(standin_options(500ms));
  EXPECT_EQ(error_of(call(ai, "slow")), new_ai_error("network", "The model took too long to answer."));
  // A time-out takes the request out of the table, which is why its late reply finds nobody
  // waiting.
  EXPECT_EQ(pending_request_count(ai), 0u);
  // The same reply line comes twice; the second copy finds its id gone and must not complete the
  // next request.
  EXPECT_EQ(call(ai, "twice").value(), "once");
  EXPECT_EQ(call(ai, "after").value(), "after");  // request 0's late reply arrives meanwhile
}

TEST_F(LinkTest, NeverAnsweredRequestTimesOutAndLeavesTheTable) {
  StandIn standin(home, {{"rules", {{{"method", "silent"}}}}});
  AiProcess ai(standin_options(200ms));
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(call(ai, "silent")), new_ai_error("network", "The model took too long to answer."));
  // The lower bound shows that it did not give up early. No upper bound is set, since a health
  // check can follow a time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  EXPECT_EQ(pending_request_count(ai), 0u);
}

TEST_F(LinkTest, ExitWhileTwoRequestsWaitFailsBothAndTheNextStartsAnew) {
  // Of the two `hold` requests, the one with `last` true ends the component after 300 ms without
  // an answer; the other matches a rule that doesn't reply.
  StandIn standin(home,
                  {{"rules",
                    {{{"method", "hold"}, {"params", {{"last", true}}}, {"delayMs", 300}, {"exit", "before"}},
                     {{"method", "hold"}},
                     {{"result", "new"}}}}});
  AiProcess ai(standin_options());
  auto started = std::chrono::steady_clock::now();
  auto first = workers.start(ai_call(ai, "hold", {{"last", false}}));
  auto second = workers.start(ai_call(ai, "hold", {{"last", true}}));
  EXPECT_EQ(error_of(first.get()), new_ai_error("server", kStopped));
  EXPECT_EQ(error_of(second.get()), new_ai_error("server", kStopped));
  // Well below the 20 s reply limit, so the failures come from the exit and not from a time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(call(ai, "next").value(), "new");
}

TEST_F(LinkTest, TooDeepRepliesWithoutAnIdAreSkippedAndTheReaderGoesOn) {
  // Far deeper than the reader accepts. Neither line built from it holds an id, so there is no
  // request to fail with the depth error.
  const std::string deep = std::string(50'000, '[') + std::string(50'000, ']');
  StandIn standin(home,
                  {{"rules",
                    {{{"method", "deep"}, {"lines", {R"({"error":)" + deep + "}", deep}}, {"result", "after"}},
                     {{"echo", "pid"}}}}});
  AiProcess ai(standin_options());
  const auto pid = call(ai, "first").value();
  EXPECT_EQ(call(ai, "deep").value(), "after");
  EXPECT_EQ(call(ai, "again").value(), pid);  // the same component, still read
}

// A component given up while one of its requests waits: when its output ends, that
// request fails, and the request written to its replacement is answered.
TEST_F(LinkTest, RetiredComponentFailsOnlyItsOwnRequests) {
  // `later` ends the first component at 2 s, while `slow` is answered by the second after 4 s, so
  // `slow` is still waiting when the first one's output ends. A reader that failed the whole table
  // would fail it too.
  StandIn standin(home, {{"rules",
                          {{{"method", "later"}, {"delayMs", 2000}, {"exit", "before"}},
                           {{"method", "close"}, {"closeStdin", true}, {"result", "closed"}},
                           {{"method", "slow"}, {"delayMs", 4000}, {"result", "fine"}}}}});
  AiProcess ai(standin_options());
  auto later = workers.start(ai_call(ai, "later", Json::object()));
  for (auto until = std::chrono::steady_clock::now() + 20s;
       standin.request_lines().empty() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(standin.request_lines().size(), 1u);
  EXPECT_EQ(call(ai, "close").value(), "closed");  // its input is closed once this is answered
  // The failed write makes the link give this component up; the request isn't sent again to the
  // replacement.
  EXPECT_EQ(error_of(call(ai, "lost")), new_ai_error("server", kLost));
  auto slow = workers.start(ai_call(ai, "slow", Json::object()));  // written to a new component
  EXPECT_EQ(error_of(later.get()), new_ai_error("server", kStopped));
  EXPECT_EQ(slow.get().value(), "fine");
  EXPECT_EQ(pending_request_count(ai), 0u);
}

TEST_F(LinkTest, OutputThatIsNotUtf8EndsTheReaderAndTheNextRequestStartsAnew) {
  StandIn standin(
      home, {{"rules", {{{"method", "garble"}, {"invalidUtf8", true}, {"times", 1}}, {{"result", "fresh"}}}}});
  // Reaching the 5 s limit would give the time-out message; kStopped shows that the reader ended
  // at the bad bytes and failed the waiting request.
  AiProcess ai(standin_options(5s));
  EXPECT_EQ(error_of(call(ai, "garble")), new_ai_error("server", kStopped));
  // The garbling component still runs, but nobody reads it any more.
  EXPECT_EQ(call(ai, "next").value(), "fresh");
}

TEST_F(LinkTest, ClosedInputFailsTheNextWriteAndTheOneAfterStartsAnew) {
  StandIn standin(
      home,
      {{"rules", {{{"method", "close"}, {"closeStdin", true}, {"result", "closed"}}, {{"result", "fresh"}}}}});
  AiProcess ai(standin_options());
  // The component answers and lives on with its input closed, so the link learns of it at the next
  // write.
  EXPECT_EQ(call(ai, "close").value(), "closed");
  EXPECT_EQ(error_of(call(ai, "lost")), new_ai_error("server", kLost));
  EXPECT_EQ(pending_request_count(ai), 0u);
  EXPECT_EQ(call(ai, "next").value(), "fresh");
}

TEST_F(LinkTest, MissingComponentFailsEveryRequestAndUsesNoId) {
  AiOptions options = standin_options();
  options.component = home.root() / "no-such-component";
  AiProcess ai(std::move(options));
  for (int i = 0; i < 2; ++i) {
    AiError error = error_of(call(ai, "ask"));
    EXPECT_EQ(error.kind, "server");
    EXPECT_TRUE(error.message.starts_with("The AI component is missing. ")) << error.message;
  }
  // Ids are taken once a component is there: both requests failed before that, so the counter
  // still stands at 0.
  EXPECT_EQ(ai.next_request_id.load(), 0u);
}

TEST(MissingComponentMessage, AnInstalledBuildSaysToReinstallAndADevelopmentBuildKeepsItsHint) {
  EXPECT_EQ(ai::missing_component_message(false),
            "The AI component is missing. Reinstall Ardel to put it back, then restart Ardel.");
  EXPECT_EQ(ai::missing_component_message(true),
            "The AI component is missing. Build it with `cmake --build --preset dev`, then restart Ardel.");
}

TEST_F(LinkTest, ComponentThatCannotBeStartedSaysWhy) {
  std::filesystem::path not_executable = home.root() / "ardel-core";
  // The file exists, so it isn't reported missing, but a newly written file has no execute
  // permission and starting it fails.
  std::ofstream(not_executable) << "not a program";
  AiOptions options = standin_options();
  options.component = not_executable;
  AiProcess ai(std::move(options));
  EXPECT_EQ(error_of(call(ai, "ask")),
            new_ai_error("server", "Couldn't start the AI component: Permission denied"));
}

TEST_F(LinkTest, LocatesTheComponentBesideTheProgram) {
  std::filesystem::path program = home.root() / "app" / "ardel";
  std::filesystem::create_directories(program.parent_path());
  // Nothing lies beside the program yet, so the search falls back to the build in the source tree.
  // That one may not exist on this machine, and the test accepts either outcome.
  auto without = locate_ai_component(program);
  std::filesystem::path development =
      std::filesystem::path(ARDEL_SOURCE_DIR) / "binaries" / "ardel-core-x86_64-unknown-linux-gnu";
  if (std::filesystem::exists(development))
    EXPECT_EQ(without.value(), development);
  else
    EXPECT_TRUE(!without && without.error().message.starts_with("The AI component is missing."));

  // An empty file is enough, since locating does not check that it can run. It also wins over the
  // development build.
  std::ofstream(program.parent_path() / "ardel-core") << "";
  EXPECT_EQ(locate_ai_component(program).value(), program.parent_path() / "ardel-core");
}

// Signal 0 is not delivered; it only tests whether the pid exists. A process that ended but was
// not waited for still exists, so false also means that it was reaped.
bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

TEST_F(LinkTest, StoppingEndsEvenAComponentThatIgnoresItsInputAndSigterm) {
  // With its input's end and SIGTERM both ignored, SIGKILL is what remains. Two graces of 300 ms
  // come to about 0.6 s, well within the 3 s allowed.
  StandIn standin(home, {{"stayAfterStdinEnd", true}, {"ignoreSigterm", true}, {"rules", {{{"echo", "pid"}}}}});
  AiProcess ai(standin_options());
  auto pid = static_cast<pid_t>(call(ai, "pid").value().get<int>());
  ASSERT_TRUE(alive(pid));
  auto started = std::chrono::steady_clock::now();
  stop_ai_component(ai);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  EXPECT_FALSE(alive(pid));  // reaped, not a zombie
}

TEST_F(LinkTest, StoppingAWillingComponentDoesNotWaitForTheGraces) {
  StandIn standin(home, {{"rules", {{{"echo", "pid"}}}}});
  AiOptions options = standin_options();
  // Far above the 5 s bound below, so the test passes only if stopping ends as soon as the
  // component exits.
  options.stop_grace = 20s;
  AiProcess ai(std::move(options));
  auto pid = static_cast<pid_t>(call(ai, "pid").value().get<int>());
  auto started = std::chrono::steady_clock::now();
  stop_ai_component(ai);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(alive(pid));
}

// A component that reads and writes nothing (stopped by SIGSTOP) is ended at the first
// time-out with no sign of life; requests still waiting on it fail as stopped, and the next
// request starts a new one.
TEST_F(LinkTest, AFrozenComponentIsEndedAtATimeOutAndTheNextRequestStartsAnew) {
  StandIn standin(home, {{"rules", {{{"method", "pid"}, {"echo", "pid"}}, {{"method", "hold"}}}}});
  AiOptions options = standin_options(3s);
  options.health_limit = 2s;  // shorter than the reply limit
  AiProcess ai(std::move(options));
  const auto frozen = static_cast<pid_t>(call(ai, "pid").value().get<int>());
  // A stopped process keeps its pipes open, so the link sees neither an end of output nor a closed
  // input; silence is the only sign.
  ASSERT_EQ(::kill(frozen, SIGSTOP), 0);
  auto first = workers.start(ai_call(ai, "hold", Json::object()));
  // Once the first has timed out, the health request has taken id 2; a request written
  // while it waits is still within its own limit when the component is ended.
  for (auto until = std::chrono::steady_clock::now() + 30s;
       ai.next_request_id.load() < 3 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  // `pid` took id 0, the first `hold` 1 and the health request 2, so the next is 3.
  ASSERT_EQ(ai.next_request_id.load(), 3u);
  // It starts at about 3 s with a limit of 3 s, so it would time out at about 6 s. The health
  // check gives up at about 5 s, and ending the component then fails this request as stopped.
  auto second = workers.start(ai_call(ai, "hold", Json::object()));
  EXPECT_EQ(error_of(first.get()), new_ai_error("network", "The model took too long to answer."));
  EXPECT_EQ(error_of(second.get()), new_ai_error("server", kStopped));
  const auto fresh = call(ai, "pid");
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_NE(fresh->get<int>(), frozen);
  EXPECT_EQ(pending_request_count(ai), 0u);
}

// A component that is only slow answers the health request and is kept.
TEST_F(LinkTest, ASlowComponentThatStillAnswersIsKeptAfterATimeOut) {
  StandIn standin(home, {{"rules", {{{"method", "pid"}, {"echo", "pid"}}, {{"method", "hold"}}}}});
  AiOptions options = standin_options(300ms);
  // `hold` times out after 300 ms, and the health check then has 5 s, room for a slow reply.
  options.health_limit = 5s;
  AiProcess ai(std::move(options));
  const Json pid = call(ai, "pid").value();
  EXPECT_EQ(error_of(call(ai, "hold")), new_ai_error("network", "The model took too long to answer."));
  EXPECT_EQ(call(ai, "pid").value(), pid);
  std::vector<Json> requests = standin.requests();
  ASSERT_EQ(requests.size(), 4u);
  // The order is `pid`, `hold`, `health`, `pid`: the check went out after the time-out, at index
  // 2.
  EXPECT_EQ(requests[2]["method"], "health");
}

}  // namespace
}  // namespace ardel::testing
