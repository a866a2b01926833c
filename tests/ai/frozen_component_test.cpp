// A component that has stopped reading (SIGSTOP) while requests bigger than its input pipe
// wait: nothing in the program waits on it, every call is answered, and it is replaced.

#include <signal.h>

#include <future>
#include <optional>
#include <thread>

#include "ai/component.hpp"
#include "ai/link_fixture.hpp"
#include "support/core_process.hpp"

namespace ardel::testing {
namespace {

using Json = nlohmann::json;

constexpr auto kReplyLimit = 2s;
constexpr auto kHealthLimit = 1s;
// Room for a loaded machine on top of the limits.
constexpr auto kSlack = 15s;

const AiError kTookTooLong = new_ai_error("network", "The model took too long to answer.");
const AiError kStopped = new_ai_error("server", "The AI component stopped unexpectedly. Try again.");

// Kills the stopped process when the test ends, whatever happened, so that nothing is left
// waiting on it.
struct KillAtEnd {
  pid_t pid;
  ~KillAtEnd() { ::kill(pid, SIGKILL); }
};

struct FrozenCase {
  const char* name;
  bool real_component;  // ardel-core itself, else the stand-in
  std::vector<std::size_t> request_sizes;
};

class FrozenComponentTest : public ::testing::TestWithParam<FrozenCase> {
 protected:
  TempHome home;
  Workers workers;
};

asio::awaitable<int> no_ai_work() { co_return 1; }

pid_t running_pid(AiProcess& ai) {
  std::lock_guard guard(ai.process_lock);
  return ai.child ? ai.child->process.pid() : -1;
}

TEST_P(FrozenComponentTest, EveryCallIsAnsweredInTimeAndTheComponentIsReplaced) {
  const FrozenCase& frozen_case = GetParam();
  std::optional<StandIn> standin;
  AiOptions options = standin_options(kReplyLimit);
  options.health_limit = kHealthLimit;
  if (frozen_case.real_component)
    options.component = CoreProcess::executable();
  else
    standin.emplace(home,
                    Json{{"rules", {{{"method", "health"}, {"result", Json::object()}}, {{"method", "hold"}}}}});
  AiProcess ai(std::move(options));
  ASSERT_TRUE(workers.run(ai_call(ai, "health", Json::object())));
  const pid_t frozen = running_pid(ai);
  ASSERT_GT(frozen, 0);
  ASSERT_EQ(::kill(frozen, SIGSTOP), 0);
  const KillAtEnd kill_at_end{frozen};

  const auto asked = std::chrono::steady_clock::now();
  std::vector<Pending<Expected<Json, AiError>>> calls;
  for (const std::size_t size : frozen_case.request_sizes)
    calls.push_back(workers.start(ai_call(ai, "hold", {{"text", std::string(size, 'x')}})));

  // The worker threads are free for work that needs no AI.
  EXPECT_TRUE(workers.start(no_ai_work()).ready_by(std::chrono::steady_clock::now() + kSlack));

  // Each call is answered by its limit from its asking, and the health check's after it.
  const auto answered_by = asked + kReplyLimit + kHealthLimit + kSlack;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_TRUE(calls[i].ready_by(answered_by)) << "call " << i << " of " << calls.size() << " is not answered";
    const AiError error = error_of(calls[i].get());
    EXPECT_TRUE(error == kTookTooLong || error == kStopped) << error.kind << ": " << error.message;
  }
  EXPECT_EQ(pending_request_count(ai), 0u);

  auto next = workers.start(ai_call(ai, "health", Json::object()));
  ASSERT_TRUE(next.ready_by(std::chrono::steady_clock::now() + kSlack));
  const auto fresh = next.get();
  EXPECT_TRUE(fresh) << fresh.error().message;
  EXPECT_NE(running_pid(ai), frozen);

  const auto stopping = std::chrono::steady_clock::now();
  stop_ai_component(ai);
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
}

std::vector<std::size_t> repeated(std::size_t count, std::size_t size) {
  return std::vector<std::size_t>(count, size);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FrozenComponentTest,
    ::testing::Values(FrozenCase{"TenLongTurns", false, repeated(10, 19'000)},
                      FrozenCase{"OneLongSyllabus", false, {110'000}},
                      FrozenCase{"SmallOnesAroundALargeOne", false, {300, 70'000, 12, 250'000, 4'000, 40'000}},
                      FrozenCase{"TenLongTurnsToTheRealComponent", true, repeated(10, 19'000)},
                      FrozenCase{"OneLongSyllabusToTheRealComponent", true, {110'000}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A stopped component stops within the graces, whatever it does.
TEST(FrozenComponentStop, StoppingAStoppedComponentEndsWithinTheGraces) {
  TempHome home;
  Workers workers;
  StandIn standin(home, {{"rules", {{{"method", "health"}, {"result", Json::object()}}, {{"method", "hold"}}}}});
  AiProcess ai(standin_options());
  ASSERT_TRUE(workers.run(ai_call(ai, "health", Json::object())));
  const pid_t frozen = running_pid(ai);
  ASSERT_EQ(::kill(frozen, SIGSTOP), 0);
  const KillAtEnd kill_at_end{frozen};
  auto waiting = workers.start(ai_call(ai, "hold", {{"text", std::string(200'000, 'x')}}));
  for (auto until = std::chrono::steady_clock::now() + kSlack;
       pending_request_count(ai) == 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(pending_request_count(ai), 1u);
  auto stopping = std::async(std::launch::async, [&ai] { stop_ai_component(ai); });
  const bool stopped = stopping.wait_for(5s) == std::future_status::ready;
  if (!stopped) ::kill(frozen, SIGKILL);  // lets a stop that waits on the component end
  stopping.get();
  ASSERT_TRUE(stopped) << "stopping waited on the stopped component";
  EXPECT_EQ(::kill(frozen, 0), -1);  // reaped
  ASSERT_TRUE(waiting.ready_by(std::chrono::steady_clock::now() + kSlack));
  EXPECT_EQ(error_of(waiting.get()), kStopped);
}

}  // namespace
}  // namespace ardel::testing
