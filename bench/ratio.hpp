#pragma once
// A benchmark that times its subject and its baseline alternately in each iteration, so
// both see the same machine, and reports the subject's median time over the baseline's
// as the counter "ratio" (the benchmark's own time is the subject's).

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

namespace ardel::bench {

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

template <class Subject, class Baseline>
void run_against(benchmark::State& state, Subject subject, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> subject_times;
  std::vector<double> baseline_times;
  for (auto _ : state) {
    const auto started = Clock::now();
    baseline();
    const auto between = Clock::now();
    subject();
    const auto ended = Clock::now();
    baseline_times.push_back(std::chrono::duration<double>(between - started).count());
    subject_times.push_back(std::chrono::duration<double>(ended - between).count());
    state.SetIterationTime(subject_times.back());
  }
  const double base = median(baseline_times);
  state.counters["baseline_ms"] = base * 1000;
  state.counters["ratio"] = base > 0 ? median(subject_times) / base : 0;
}

}  // namespace ardel::bench
