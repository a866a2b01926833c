#pragma once
// A benchmark that times its subject and its baseline alternately in each iteration, so
// both see the same machine, and reports the subject's median time over the baseline's
// as the counter "ratio" (the benchmark's own time is the subject's). Beside it, "cpu_ratio":
// the same for the processor time of the running thread, which a busy machine's preemption
// does not stretch (it leaves out the work of other threads and processes).

#include <time.h>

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

//! The processor time of the calling thread, in seconds.
inline double thread_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Subject, class Baseline>
void run_against(benchmark::State& state, Subject subject, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> subject_times;
  std::vector<double> baseline_times;
  std::vector<double> subject_cpu;
  std::vector<double> baseline_cpu;
  for (auto _ : state) {
    const auto started = Clock::now();
    const double started_cpu = thread_seconds();
    baseline();
    const auto between = Clock::now();
    const double between_cpu = thread_seconds();
    subject();
    const auto ended = Clock::now();
    const double ended_cpu = thread_seconds();
    baseline_times.push_back(std::chrono::duration<double>(between - started).count());
    subject_times.push_back(std::chrono::duration<double>(ended - between).count());
    baseline_cpu.push_back(between_cpu - started_cpu);
    subject_cpu.push_back(ended_cpu - between_cpu);
    state.SetIterationTime(subject_times.back());
  }
  const double base = median(baseline_times);
  const double base_cpu = median(baseline_cpu);
  state.counters["baseline_ms"] = base * 1000;
  state.counters["ratio"] = base > 0 ? median(subject_times) / base : 0;
  state.counters["cpu_ratio"] = base_cpu > 0 ? median(subject_cpu) / base_cpu : 0;
}

}  // namespace ardel::bench
