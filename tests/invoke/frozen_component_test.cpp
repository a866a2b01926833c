// A component that stops reading its input (it stops itself with SIGSTOP) while requests
// far bigger than its input pipe are sent, through the headless runner: commands that need
// no AI still answer, every waiting call is answered, the next call reaches a new component,
// and the runner exits soon after its input closes.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "invoke/invoke_session.hpp"
#include "support/standin.hpp"

namespace ardel::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr auto kReplyLimit = 2s;
constexpr auto kHealthLimit = 1s;
constexpr auto kSlack = 20s;    // room for a loaded machine
constexpr int kLongTurns = 20;  // more than there are worker threads

// The process id the stand-in writes before it stops itself; none within the wait.
std::optional<pid_t> frozen_pid(const std::filesystem::path& file) {
  for (const auto until = std::chrono::steady_clock::now() + kSlack; std::chrono::steady_clock::now() < until;
       std::this_thread::sleep_for(10ms)) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
  }
  return std::nullopt;
}

// Kills a stopped stand-in when the test ends, whatever happened.
struct KillAtEnd {
  std::vector<pid_t> pids;
  ~KillAtEnd() {
    for (const pid_t pid : pids) ::kill(pid, SIGKILL);
  }
};

Json feedback(const std::string& text) {
  return {{"cmd", "send_feedback"}, {"args", {{"kind", "bug"}, {"text", text}}}};
}

bool waiting_call_answer(const Json& answer) {
  const std::string message = answer.contains("err") ? answer["err"].value("message", "") : "";
  return message == "The model took too long to answer." ||
         message == "The AI component stopped unexpectedly. Try again.";
}

class FrozenComponent : public ::testing::Test {
 protected:
  // Sends a call that makes the stand-in stop itself, then the long turns; the sequence
  // numbers of the calls, or none when the stand-in did not stop.
  std::optional<std::vector<int>> freeze_and_send_long_turns() {
    std::filesystem::remove(pid_file);
    std::vector<int> calls{session.send(feedback("freeze"))};
    const auto pid = frozen_pid(pid_file);
    if (!pid) return std::nullopt;
    stopped.pids.push_back(*pid);
    for (int i = 0; i < kLongTurns; ++i) calls.push_back(session.send(feedback(std::string(19'000, 'x'))));
    return calls;
  }

  // The answer of `seq`, already read or read by the deadline.
  std::optional<Json> answer_by(int seq, std::chrono::steady_clock::time_point deadline) {
    for (const Json& line : session.seen())
      if (line.value("seq", -1) == seq) return line;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return session.answer(seq, std::max(left, std::chrono::milliseconds(1)));
  }

  TempHome home;
  std::filesystem::path pid_file = home.root() / "frozen.pid";
  StandIn standin{home,
                  {{"rules",
                    {{{"method", "feedback"}, {"params", {{"text", "freeze"}}}, {"freeze", pid_file.string()}},
                     {{"method", "feedback"}, {"result", nullptr}}}}}};
  InvokeSession session{{"--ai-component", StandIn::executable().string(), "--credential-store", "memory",
                         "--ai-reply-limit-ms", std::to_string(std::chrono::milliseconds(kReplyLimit).count()),
                         "--ai-health-limit-ms", std::to_string(std::chrono::milliseconds(kHealthLimit).count())}};
  KillAtEnd stopped;  // destroyed first: nothing is left waiting on a stopped stand-in
};

TEST_F(FrozenComponent, CommandsStillAnswerEveryCallIsAnsweredAndTheNextReachesANewComponent) {
  ASSERT_TRUE(session.started());
  const auto asked = std::chrono::steady_clock::now();
  const auto calls = freeze_and_send_long_turns();
  ASSERT_TRUE(calls) << "the stand-in did not stop";

  const int peek = session.send({{"cmd", "peek_files"}, {"args", {{"paths", Json::array()}}}});
  const auto peeked = session.answer(peek, kSlack);
  ASSERT_TRUE(peeked) << "a command that needs no AI did not answer";
  EXPECT_EQ(*peeked, (Json{{"seq", peek}, {"ok", Json::array()}}));

  const auto answered_by = asked + kReplyLimit + kHealthLimit + kSlack;
  for (const int seq : *calls) {
    const auto answer = answer_by(seq, answered_by);
    ASSERT_TRUE(answer) << "call " << seq << " is not answered";
    EXPECT_TRUE(waiting_call_answer(*answer)) << answer->dump().substr(0, 300);
  }

  const auto after = session.answer(session.send(feedback("after")), kSlack);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, (Json{{"seq", after->value("seq", -1)}, {"ok", nullptr}}));
}

// The input closes while the calls still wait on the stopped component.
TEST_F(FrozenComponent, TheRunnerExitsSoonAfterItsInputEndsWhileCallsWait) {
  ASSERT_TRUE(session.started());
  const auto calls = freeze_and_send_long_turns();
  ASSERT_TRUE(calls) << "the stand-in did not stop";
  const bool ended = session.end_input_and_wait_for_output_end(kReplyLimit + kHealthLimit + kSlack);
  if (!ended) session.kill();
  ASSERT_TRUE(ended) << "the runner did not exit";
  EXPECT_EQ(session.finish(), 0);
  for (const int seq : *calls) {
    const auto answer = std::find_if(session.seen().begin(), session.seen().end(),
                                     [seq](const Json& line) { return line.value("seq", -1) == seq; });
    ASSERT_NE(answer, session.seen().end()) << "call " << seq << " is not answered";
    EXPECT_TRUE(waiting_call_answer(*answer)) << answer->dump().substr(0, 300);
  }
}

}  // namespace
}  // namespace ardel::testing
