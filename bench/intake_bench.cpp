// Importing and rescanning a course folder of 2,000 files in 100 assignment folders,
// beside `find` listing the same tree with sizes and times.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/db.hpp"
#include "intake/intake.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ardel;

// The product, 2,000, is also the count import_course demands of a scan, so the tree and that
// check change together.
constexpr int kAssignments = 100;
constexpr int kFilesPerAssignment = 20;

//! A generated course tree and a database in one temporary folder, removed at exit.
struct Bench {
  // Members are built in the order they are declared: the folder first, then the tree and the
  // database inside it. Moving `root` below either would hand them a path that is not yet set.
  fs::path root = make_root();
  fs::path course = make_tree(root / "CS 101");
  db::Database database = open(root / "data");

  ~Bench() {
    std::error_code ignored;  // a leftover temporary folder is harmless
    fs::remove_all(root, ignored);
  }

  // The tree is written once, at the first call, and every benchmark here then shares it and the
  // database. Each calls this before its timing loop, so building it is not measured.
  static Bench& get() {
    static Bench bench;
    return bench;
  }

 private:
  static fs::path make_root() {
    // mkdtemp writes the final name over the X's in place, so it needs a mutable string, and that
    // same string is returned as the folder.
    std::string pattern = (fs::temp_directory_path() / "ardel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }
  static fs::path make_tree(const fs::path& course) {
    for (int a = 0; a < kAssignments; ++a) {
      const fs::path folder = course / ("assignment-" + std::to_string(a));
      fs::create_directories(folder);
      // Even numbers become .md and odd ones .pdf, ten of each per folder. The content is a few
      // bytes of plain text either way: part7.pdf holds "notes 7".
      for (int f = 0; f < kFilesPerAssignment; ++f)
        std::ofstream(folder / ("part" + std::to_string(f) + (f % 2 ? ".pdf" : ".md"))) << "notes " << f;
    }
    return course;
  }
  static db::Database open(const fs::path& data) {
    auto database = db::open_app_database(data);
    if (!database) std::abort();
    return std::move(database).value();
  }
};

std::int64_t import_course(Bench& bench) {
  // Held until the function returns, so the lookup, scan, insert and read-back run under one lock.
  // It is free again when remove_course takes its own.
  auto connection = bench.database.lock();
  const std::string folder = *intake::canonical_text(bench.course.string());
  // The course must not be there yet: whoever imports it has to call remove_course before the next
  // import, or the run stops here.
  if (db::course_id_by_folder(*connection, folder)) std::abort();
  auto scan = intake::scan_course_folder(folder);
  // A failed or partial scan would make the import look faster than it is, so anything but 100 *
  // 20 files ends the run.
  if (!scan || scan->files.size() != kAssignments * kFilesPerAssignment) std::abort();
  const auto name = fs::path(folder).filename().string();
  const std::int64_t id =
      db::insert_course(*connection, name, intake::course_code_from_folder(name), folder, scan->files);
  benchmark::DoNotOptimize(db::get_course(*connection, id));
  return id;
}

void remove_course(Bench& bench, std::int64_t id) {
  bench.database.lock()->execute("DELETE FROM courses WHERE id = ?1", id);
}

void BM_Find(benchmark::State& state) {
  // The single quotes keep the space in "CS 101" inside one argument, and the doubled backslash
  // leaves the line break for find to interpret. The time includes starting a shell and the
  // process.
  const std::string command = "find '" + Bench::get().course.string() + "' -printf '%p %s %T@\\n' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("find failed");
}

void BM_ScanCourseFolder(benchmark::State& state) {
  const std::string folder = Bench::get().course.string();
  for (auto _ : state) benchmark::DoNotOptimize(intake::scan_course_folder(folder));
}

void BM_ImportCourse(benchmark::State& state) {
  Bench& bench = Bench::get();
  for (auto _ : state) {
    const std::int64_t id = import_course(bench);
    // Only the import is timed, but the course must go before the next round, as import_course
    // aborts on a folder already recorded.
    state.PauseTiming();
    remove_course(bench, id);
    state.ResumeTiming();
  }
}

void BM_RescanCourse(benchmark::State& state) {
  Bench& bench = Bench::get();
  // Imported once, outside the timing; the loop then rescans a tree that has not changed.
  const std::int64_t id = import_course(bench);
  for (auto _ : state) {
    // Taken afresh in each round and released at its end, so remove_course can lock after the
    // loop.
    auto connection = bench.database.lock();
    auto course = db::get_course(*connection, id);
    auto scan = intake::scan_course_folder(course->folder);
    db::replace_course_files(*connection, id, *scan);
    benchmark::DoNotOptimize(db::get_course(*connection, id));
  }
  remove_course(bench, id);
}

BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanCourseFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCourse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescanCourse)->Unit(benchmark::kMillisecond);

}  // namespace
