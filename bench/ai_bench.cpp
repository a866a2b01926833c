// The AI link under load: 1,000 concurrent requests through the stand-in (answering at
// once) on a two-thread worker pool, against the same 1,000 lines sent straight down the
// pipe without the link. The difference per request is the link's own overhead.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>

#include "ai/ai.hpp"
#include "ai/process.hpp"

namespace ardel {
namespace {

// Times one batch of requests by two routes: as coroutines awaiting ai_call on a small thread
// pool, and as ready-made JSON lines exchanged with a child process over its pipes. Both set up
// the scripted answer first, because its path is handed over in an environment variable. Each
// reports items per second, so the two rates compare request for request.
constexpr int kRequests = 1000;
constexpr int kWorkers = 2;

std::filesystem::path bin_dir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// A script that answers every request at once, in a folder of its own.
class Script {
 public:
  // mkdtemp writes the unique name over the X's in place, so the pattern is a mutable string and
  // goes into folder_ only afterwards.
  Script() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    // The temporary stream closes at the end of this statement, so the script is written out
    // before its path is published.
    std::ofstream(folder_ / "script.json") << R"({"rules":[{"result":{"text":"ok","calls":[]}}]})";
    ::setenv("ARDEL_STANDIN_SCRIPT", (folder_ / "script.json").c_str(), 1);
    ::unsetenv("ARDEL_STANDIN_LOG");
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Script() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

Json request_params(int i) {
  return {{"input", {{"n", i}, {"text", "What is a derivative?"}}}, {"route", "judge"}};
}

void BM_ConcurrentCallsThroughTheLink(benchmark::State& state) {
  Script script;
  AiOptions options;
  options.credentials = std::make_unique<MemoryCredentialStore>();
  options.component = bin_dir() / "ardel-core-standin";
  AiProcess ai(std::move(options));
  asio::thread_pool pool(kWorkers);

  for (auto _ : state) {
    std::atomic<int> left{kRequests};
    std::atomic<int> failed{0};
    std::promise<void> all_done;
    for (int i = 0; i < kRequests; ++i) {
      asio::co_spawn(
          pool,
          [&, i]() -> asio::awaitable<void> {
            auto reply = co_await ai_call(ai, "judgeAnswer", request_params(i));
            // A failure is counted before left drops, so failed is final once the last coroutine
            // signals. fetch_sub returns the old value: of 1000 calls, only one sees 1.
            if (!reply) failed.fetch_add(1);
            if (left.fetch_sub(1) == 1) all_done.set_value();
          },
          asio::detached);
    }
    all_done.get_future().wait();
    if (failed.load() != 0) state.SkipWithError("a request failed");
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
  pool.join();
}
BENCHMARK(BM_ConcurrentCallsThroughTheLink)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines written and read directly: the stand-in's and the pipes' share.
void BM_SameLinesStraightDownThePipe(benchmark::State& state) {
  Script script;
  auto child = ai::spawn_piped(bin_dir() / "ardel-core-standin");
  if (!child) {
    state.SkipWithError(child.error().c_str());
    return;
  }
  // Serialized ahead of the loop, so building JSON is not timed here.
  std::vector<std::string> lines;
  lines.reserve(kRequests);
  for (int i = 0; i < kRequests; ++i)
    lines.push_back(to_json_text(Json{{"id", i}, {"method", "judgeAnswer"}, {"params", request_params(i)}}) +
                    "\n");

  for (auto _ : state) {
    // Replies are drained while lines are still being written; otherwise full pipes could leave
    // both processes blocked. Counting newlines copes with replies split across reads: a read
    // holding two and a half replies adds 2.
    std::thread reader([&] {
      char buffer[8192];
      int replies = 0;
      while (replies < kRequests) {
        ssize_t n = ::read(child->stdout_read.get(), buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t k = 0; k < n; ++k) replies += buffer[k] == '\n';
      }
    });
    for (const auto& line : lines) ai::write_all(child->process.stdin_pipe().get(), line);
    reader.join();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
  ai::stop_processes(
      [&] {
        std::vector<ai::Process> processes;
        processes.push_back(std::move(child->process));
        return processes;
      }(),
      {});
}
BENCHMARK(BM_SameLinesStraightDownThePipe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ardel
