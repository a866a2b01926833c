// Start-up and hot-path costs of the database: opening an existing database, a first
// start's migrations, the check at opening (warm, and a cold open as a start has it),
// one-row lookups and ledger writes.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "db/db.hpp"
#include "ratio.hpp"
#include "support/temp_home.hpp"

namespace ardel::db {
namespace {

constexpr int kCatalogueFiles = 2000;

Database open_or_abort(const std::filesystem::path& folder) {
  auto opened = open_app_database(folder);
  if (!opened) std::abort();
  return std::move(opened).value();
}

void BM_OpenMigratedDatabase(benchmark::State& state) {
  testing::TempHome home;
  open_or_abort(home.data_dir());
  for (auto _ : state) benchmark::DoNotOptimize(open_or_abort(home.data_dir()));
}
BENCHMARK(BM_OpenMigratedDatabase)->Unit(benchmark::kMillisecond);

void BM_FirstStartMigrations(benchmark::State& state) {
  testing::TempHome home;
  for (auto _ : state) {
    std::filesystem::remove_all(home.data_dir());
    benchmark::DoNotOptimize(open_or_abort(home.data_dir()));
  }
}
BENCHMARK(BM_FirstStartMigrations)->Unit(benchmark::kMillisecond);

// A database of `mebibytes` MiB, made of a filler table and its index.
void fill_database(const std::filesystem::path& folder, std::int64_t mebibytes) {
  Database database = open_or_abort(folder);
  auto db = database.lock();
  db->execute_batch(
      "CREATE TABLE filler(id INTEGER PRIMARY KEY, body TEXT); CREATE INDEX filler_body ON filler(body)");
  Transaction transaction(*db);
  Statement insert = db->prepare("INSERT INTO filler(body) VALUES (?1)");
  const std::int64_t rows = mebibytes * 1024 * 1024 / 5800;  // a row, its index entry and their pages
  for (std::int64_t row = 0; row < rows; ++row) insert.run(std::string(1000, 'f') + std::to_string(row));
  transaction.commit();
}

// The check a database gets when it opens, on files of 1, 4 and 16 MiB (the largest
// checked), on one open connection whose file is warm in the page cache: what the check
// costs once the file has been read.
void BM_QuickCheckWarm(benchmark::State& state) {
  testing::TempHome home;
  fill_database(home.data_dir(), state.range(0));
  Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  for (auto _ : state) benchmark::DoNotOptimize(db->query_value<std::string>("PRAGMA quick_check(1)"));
  const auto bytes = std::filesystem::file_size(home.data_dir() / kDatabaseFileName);
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_QuickCheckWarm)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// Drops the file's pages from the page cache (written out first), so its next read comes from the disk.
void drop_from_page_cache(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // no such file (a WAL already checkpointed away)
  static_cast<void>(::fdatasync(fd));
  static_cast<void>(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED));
  ::close(fd);
}

// A start's opening as a real start has it: a fresh open, with its check, of a file not in
// the page cache, against the same open of the file warm, alternately (the counter "ratio").
void BM_ColdOpenVsWarm(benchmark::State& state) {
  testing::TempHome home;
  fill_database(home.data_dir(), state.range(0));
  const std::filesystem::path file = home.data_dir() / kDatabaseFileName;
  using Clock = std::chrono::steady_clock;
  std::vector<double> cold_times;
  std::vector<double> warm_times;
  for (auto _ : state) {
    auto started = Clock::now();
    benchmark::DoNotOptimize(open_or_abort(home.data_dir()));
    warm_times.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    drop_from_page_cache(file);
    drop_from_page_cache(file.string() + "-wal");
    started = Clock::now();
    benchmark::DoNotOptimize(open_or_abort(home.data_dir()));
    cold_times.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    state.SetIterationTime(cold_times.back());
  }
  const double warm = bench::median(warm_times);
  state.counters["warm_ms"] = warm * 1000;
  state.counters["ratio"] = warm > 0 ? bench::median(cold_times) / warm : 0;
  state.counters["MiB"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ColdOpenVsWarm)->Arg(1)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

void fill_catalogue(Connection& connection) {
  connection.execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio')");
  Transaction transaction(connection);
  Statement insert = connection.prepare(
      "INSERT INTO files (course_id, rel_path, name, ext, kind, size, modified) VALUES (1, ?1, ?1, 'pdf', 'pdf', "
      "1, 0)");
  for (int i = 0; i < kCatalogueFiles; ++i) insert.run("file" + std::to_string(i) + ".pdf");
  transaction.commit();
}

// One lookup as commands run it: prepared, bound, stepped and finalized each time.
void BM_FileLookupById(benchmark::State& state) {
  testing::TempHome home;
  Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_catalogue(*db);
  std::int64_t id = 0;
  for (auto _ : state) {
    id = id % kCatalogueFiles + 1;
    benchmark::DoNotOptimize(db->query_value<std::string>("SELECT rel_path FROM files WHERE id = ?1", id));
  }
}
BENCHMARK(BM_FileLookupById);

// The same lookup on a statement kept prepared: the cost of preparing, by difference.
void BM_FileLookupByIdPrepared(benchmark::State& state) {
  testing::TempHome home;
  Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_catalogue(*db);
  Statement lookup = db->prepare("SELECT rel_path FROM files WHERE id = ?1");
  std::int64_t id = 0;
  for (auto _ : state) {
    id = id % kCatalogueFiles + 1;
    lookup.reset();
    lookup.bind_all(id);
    lookup.expect_row();
    benchmark::DoNotOptimize(lookup.get<std::string>(0));
  }
}
BENCHMARK(BM_FileLookupByIdPrepared);

void BM_RecordModelCalls(benchmark::State& state) {
  testing::TempHome home;
  Database database = open_or_abort(home.data_dir());
  CallRecord call;
  call.provider_id = "ardel";
  call.model = "claude-haiku-5-5";
  call.mode = "messages";
  call.ok = true;
  const std::vector<CallRecord> calls(static_cast<std::size_t>(state.range(0)), call);
  for (auto _ : state)
    benchmark::DoNotOptimize(record_model_calls(*database.lock(), "director", "session", calls));
}
BENCHMARK(BM_RecordModelCalls)->Arg(1)->Arg(3);

}  // namespace
}  // namespace ardel::db
