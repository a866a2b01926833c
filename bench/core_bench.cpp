// The AI component under load: 200 model requests at once against a provider that takes
// 100 ms for each, against one such request alone in the same run (the baseline). The
// component should add no queueing of its own: the ratio stays close to 1.

#include <unistd.h>

#include <fstream>

#include <benchmark/benchmark.h>

#include "support/core_process.hpp"
#include "support/mock_http.hpp"

namespace {

using ardel::testing::CoreProcess;
using ardel::testing::MockHttpServer;
using ardel::testing::MockRequest;
using ardel::testing::MockResponse;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr auto kProviderLatency = std::chrono::milliseconds(100);

void point_at_own_folder() {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0 && std::getenv("ARDEL_BIN_DIR") == nullptr)
    ::setenv("ARDEL_BIN_DIR",
             std::filesystem::path(std::string(self, static_cast<std::size_t>(length))).parent_path().c_str(), 1);
}

Json tidy_params(const std::string& base_url) {
  return {{"input", {{"done", "Parse"}, {"next", nullptr}, {"notebook", "- likes plots"}}},
          {"reflection",
           {{"access",
             {{"provider", {{"baseUrl", base_url}, {"id", "ardel"}, {"kind", "anthropic"}}}, {"secret", "tok"}}},
            {"effort", "low"},
            {"model", "claude-haiku-5-5"}}}};
}

// Sends `count` requests at once; the time until every reply is in.
double round_trip_seconds(CoreProcess& core, const Json& params, int count, std::uint64_t& next_id) {
  const auto started = Clock::now();
  for (int i = 0; i < count; ++i) core.send(next_id++, "tidyNotebook", params);
  for (int i = 0; i < count; ++i)
    if (!core.next_line(std::chrono::seconds(60))) return -1;
  return std::chrono::duration<double>(Clock::now() - started).count();
}

long peak_rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void BM_TwoHundredConcurrentModelRequests(benchmark::State& state) {
  point_at_own_folder();
  MockHttpServer provider(
      [](const MockRequest&) {
        MockResponse answer = MockResponse::json(ardel::testing::tool_answer({{"notebook", "- likes plots"}}));
        answer.delay = kProviderLatency;
        return answer;
      },
      8);
  CoreProcess core;
  const Json params = tidy_params(provider.base_url());
  std::uint64_t next_id = 0;
  round_trip_seconds(core, params, 1, next_id);  // warm up: the component's start
  const double one = round_trip_seconds(core, params, 1, next_id);
  std::vector<double> rounds;
  for (auto _ : state) {
    rounds.push_back(round_trip_seconds(core, params, static_cast<int>(state.range(0)), next_id));
    state.SetIterationTime(rounds.back());
  }
  // The first round also starts the component's workers; later rounds reuse them.
  double later = 0;
  for (std::size_t i = 1; i < rounds.size(); ++i) later += rounds[i];
  later /= static_cast<double>(std::max<std::size_t>(1, rounds.size() - 1));
  state.counters["one_request_ms"] = one * 1000;
  state.counters["first_round_ms"] = rounds.front() * 1000;
  state.counters["later_rounds_ms"] = later * 1000;
  state.counters["ratio_first"] = rounds.front() / one;
  state.counters["ratio_later"] = later / one;
  state.counters["core_peak_rss_MiB"] = static_cast<double>(peak_rss_kib(core.pid())) / 1024.0;
}
BENCHMARK(BM_TwoHundredConcurrentModelRequests)
    ->Arg(20)
    ->Arg(20)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
