// Collecting and syncing a linked code folder of 60 text files of 1,000 lines each, on a
// first run and on an unchanged rerun, beside the floor of reading the same files and
// fingerprinting them alone.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "intake/intake.hpp"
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

}  // namespace
