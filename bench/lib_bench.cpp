// The dispatcher's own cost: finding a name among 64, decoding arguments and answering a
// synchronous command, and the hand-over and answer of an asynchronous one.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "lib/lib.hpp"
#include "support/null_host.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

// 62 filler names beside the two measured commands, like the real table's 64.
std::vector<std::string> filler_names() {
  std::vector<std::string> names;
  names.reserve(62);
  // Gives command_number_0 to command_number_61; bench_table adds two more rows to make 64.
  for (int i = 0; i < 62; ++i) names.push_back("command_number_" + std::to_string(i));
  return names;
}

std::span<const Command> bench_table() {
  // Static like the table and declared before it, because the table's initialiser reads these
  // strings. They then live as long as the rows made from them, and the returned span stays valid
  // for every caller.
  static const std::vector<std::string> names = filler_names();
  static const std::vector<Command> table = [] {
    std::vector<Command> rows;
    rows.reserve(names.size());
    for (const std::string& name : names)
      rows.push_back(sync_command(name, ErrorForm::Text, no_args(), [](const CommandContext&) { return Unit{}; }));
    // The declared arguments match the handler's parameters in order: courseId arrives as the
    // integer, assignmentId as the optional, so a null there is accepted.
    rows.push_back(sync_command("list_files", ErrorForm::Text,
                                args(integer("courseId"), optional_integer("assignmentId")),
                                [](const CommandContext&, std::int64_t course, std::optional<std::int64_t>) {
                                  return Json{{"courseId", course}};
                                }));
    // The coroutine awaits nothing and returns at once, which leaves the hand-over and the answer
    // as nearly all that is measured.
    rows.push_back(async_command("session_view", ErrorForm::Value, args(integer("sessionId")),
                                 [](const CommandContext&, std::int64_t session) -> asio::awaitable<Json> {
                                   co_return Json{{"sessionId", session}};
                                 }));
    return rows;
  }();
  return table;
}

struct Bench {
  // Runs after all members are built. `home` and `host` stand before `app` so that they exist
  // before it and are destroyed after it.
  Bench() { (void)app.setup_hook(host); }
  testing::TempHome home;
  testing::NullHost host;
  Application app{AppOptions{}, bench_table()};
};

// Each iteration makes two lookups: a hit on the row after the 62 fillers, and a miss on a name
// that differs only by a trailing space.
void BM_FindName(benchmark::State& state) {
  const Dispatcher dispatcher(bench_table());
  for (auto _ : state) {
    benchmark::DoNotOptimize(dispatcher.find("list_files"));
    benchmark::DoNotOptimize(dispatcher.find("list_files "));
  }
}
BENCHMARK(BM_FindName);

void BM_SyncCommand(benchmark::State& state) {
  Bench bench;
  std::size_t answered = 0;
  for (auto _ : state) {
    // The call and its responder are built anew for each round, so their construction is part of
    // the time. The null makes the decoder handle the optional argument too.
    shell::Invocation call{"list_files", R"({"courseId":12,"assignmentId":null})", false,
                           shell::Responder([&](shell::Answer answer) {
                             benchmark::DoNotOptimize(answer.body.data());
                             ++answered;
                           })};
    bench.app.invoke_dispatch(call);
  }
  // The count is read without a lock or a wait, so it relies on each answer arriving during
  // invoke_dispatch. 1,000 iterations must give exactly 1,000 answers.
  if (static_cast<benchmark::IterationCount>(answered) != state.iterations())
    state.SkipWithError("a call was not answered");
}
BENCHMARK(BM_SyncCommand);

void BM_AsyncRoundTrip(benchmark::State& state) {
  Bench bench;
  std::mutex mutex;
  std::condition_variable done;
  for (auto _ : state) {
    // The responder holds this by reference, and the wait below keeps the round from ending before
    // it has been set.
    bool answered = false;
    shell::Invocation call{"session_view", R"({"sessionId":3})", false,
                           shell::Responder([&](const shell::Answer&) {
                             // The answer may come from another thread. Setting the flag and
                             // notifying under the lock means the waiter cannot miss the change or
                             // leave the round halfway through it.
                             std::lock_guard lock(mutex);
                             answered = true;
                             done.notify_one();
                           })};
    bench.app.invoke_dispatch(call);
    std::unique_lock lock(mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious
    // wake-ups.
    done.wait(lock, [&] { return answered; });
  }
}
// This thread sleeps while the answer is made, so its processor time would leave out much of the
// round trip; wall time counts it.
BENCHMARK(BM_AsyncRoundTrip)->UseRealTime();

}  // namespace
}  // namespace ardel
