// Start-up and hot-path costs of the database: opening an existing database, a first
// start's migrations, the check at opening, one-row lookups and ledger writes.

#include <benchmark/benchmark.h>

#include "db/db.hpp"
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

// The check a database gets when it opens, on files of 1, 4 and 16 MiB (the largest
// checked); beside BM_OpenMigratedDatabase, what it adds to a start.
void BM_QuickCheckAtOpening(benchmark::State& state) {
  testing::TempHome home;
  {
    Database database = open_or_abort(home.data_dir());
    auto db = database.lock();
    db->execute_batch(
        "CREATE TABLE filler(id INTEGER PRIMARY KEY, body TEXT); CREATE INDEX filler_body ON filler(body)");
    Transaction transaction(*db);
    Statement insert = db->prepare("INSERT INTO filler(body) VALUES (?1)");
    const std::int64_t rows = state.range(0) * 1024 * 1024 / 5800;  // a row, its index entry and their pages
    for (std::int64_t row = 0; row < rows; ++row) insert.run(std::string(1000, 'f') + std::to_string(row));
    transaction.commit();
  }
  Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  for (auto _ : state) benchmark::DoNotOptimize(db->query_value<std::string>("PRAGMA quick_check(1)"));
  const auto bytes = std::filesystem::file_size(home.data_dir() / kDatabaseFileName);
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_QuickCheckAtOpening)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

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
