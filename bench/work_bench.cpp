// Collecting and syncing a linked code folder of 60 text files of 1,000 lines each, on a
// first run and on an unchanged rerun, beside the floor of reading the same files and
// fingerprinting them alone; and what `work_files` does on an assignment folder of 1,999
// unchanged files against one of 99 (the counter "ratio").

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "intake/intake.hpp"
#include "ratio.hpp"
#include "support/temp_home.hpp"
#include "work/work.hpp"

namespace {

using namespace ardel;
namespace fs = std::filesystem;

constexpr int kFiles = 60;
constexpr int kLinesEach = 1'000;

db::Database open_or_abort(const fs::path& folder) {
  auto opened = db::open_app_database(folder);
  if (!opened) std::abort();
  return std::move(opened).value();
}

struct LinkedCodeFolder {
  testing::TempHome home;
  fs::path course = home.root() / "Course";
  fs::path code = home.root() / "project";
  db::Database database = open_or_abort(home.data_dir());

  LinkedCodeFolder() {
    fs::create_directories(course / "hw1");
    std::ofstream(course / "hw1" / "brief.txt") << "Write the program.";
    fs::create_directories(code / "src");
    for (int f = 0; f < kFiles; ++f) {
      std::ofstream out(code / "src" / ("module" + std::to_string(f) + ".py"));
      for (int line = 0; line < kLinesEach; ++line)
        out << "def function_" << line << "(value): return value * " << (f + line) << "\n";
    }
    auto sql = database.lock();
    sql->execute("INSERT INTO courses (id, name, folder) VALUES (1, 'c', ?1)", course.string());
    sql->execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'hw1', 'hw1')");
    sql->execute("INSERT INTO code_folders (assignment_id, path) VALUES (1, ?1)", code.string());
  }
  void collect_and_sync() {
    auto sql = database.lock();
    auto files = work::collect_work_files(*sql, 1);
    if (!files) std::abort();
    benchmark::DoNotOptimize(work::sync_work_files(*sql, 1, *files));
  }
};

void BM_CollectAndSyncFirstRun(benchmark::State& state) {
  LinkedCodeFolder folder;
  for (auto _ : state) {
    state.PauseTiming();
    folder.database.lock()->execute("DELETE FROM work_files");
    state.ResumeTiming();
    folder.collect_and_sync();
  }
}
BENCHMARK(BM_CollectAndSyncFirstRun)->Unit(benchmark::kMillisecond);

void BM_CollectAndSyncUnchanged(benchmark::State& state) {
  LinkedCodeFolder folder;
  folder.collect_and_sync();
  for (auto _ : state) folder.collect_and_sync();
}
BENCHMARK(BM_CollectAndSyncUnchanged)->Unit(benchmark::kMillisecond);

//! The floor: the same files read as the collection reads them, and fingerprinted.
void BM_ReadAndFingerprintOnly(benchmark::State& state) {
  LinkedCodeFolder folder;
  for (auto _ : state) {
    for (int f = 0; f < kFiles; ++f) {
      auto lines =
          intake::read_course_text_file((folder.code / "src" / ("module" + std::to_string(f) + ".py")).string());
      if (!lines) std::abort();
      std::string text;
      for (const std::string& line : lines->lines) (text += line) += '\n';
      benchmark::DoNotOptimize(work::work_file_fingerprint(text));
    }
  }
}
BENCHMARK(BM_ReadAndFingerprintOnly)->Unit(benchmark::kMillisecond);

//! An assignment folder of `count` text files of 40 lines each, already collected once.
struct AssignmentFolder {
  testing::TempHome home;
  fs::path course = home.root() / "Course";
  db::Database database = open_or_abort(home.data_dir());
  double first_ms = 0;

  explicit AssignmentFolder(int count) {
    fs::create_directories(course / "hw1");
    for (int f = 0; f < count; ++f) {
      std::ofstream out(course / "hw1" / ("part" + std::to_string(f) + ".txt"));
      for (int line = 0; line < 40; ++line)
        out << "Line " << line << " of part " << f << ", as the student wrote it.\n";
    }
    auto sql = database.lock();
    sql->execute("INSERT INTO courses (id, name, folder) VALUES (1, 'c', ?1)", course.string());
    sql->execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'hw1', 'hw1')");
  }
  void collect_and_sync() {
    auto sql = database.lock();
    auto files = work::collect_work_files(*sql, 1);
    if (!files) std::abort();
    benchmark::DoNotOptimize(work::sync_work_files(*sql, 1, *files));
  }
  void first_collection() {
    const auto started = std::chrono::steady_clock::now();
    collect_and_sync();
    first_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  }
};

void BM_WorkFiles1999UnchangedVs99(benchmark::State& state) {
  AssignmentFolder large(1'999);
  AssignmentFolder small(99);
  // Files changed in the last seconds are read every time: let them settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(3'200));
  large.first_collection();
  small.first_collection();
  bench::run_against(
      state, [&] { large.collect_and_sync(); }, [&] { small.collect_and_sync(); });
  state.counters["first_1999_ms"] = large.first_ms;
  state.counters["first_99_ms"] = small.first_ms;
}
BENCHMARK(BM_WorkFiles1999UnchangedVs99)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
