// Reading a session's board and the due cards, each against the bare SQL reads of the same
// rows through the database wrapper (the baseline of the same run); and the session turn's
// own cost with a director that answers at once, on a board of 10 and of 500 items.

#include <unistd.h>

#include <fstream>

#include <benchmark/benchmark.h>

#include "ai/run_async.hpp"

#include "db/db.hpp"
#include "session/session.hpp"
#include "setup/setup.hpp"
#include "support/temp_home.hpp"

namespace ardel::session {
namespace {

constexpr int kBoardItems = 500;
constexpr int kCards = 5000;

db::Database open_or_abort(const std::filesystem::path& folder) {
  auto opened = db::open_app_database(folder);
  if (!opened) std::abort();
  return std::move(opened).value();
}

void fill_board(db::Connection& connection) {
  connection.execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio')");
  connection.execute("INSERT INTO sessions (course_id) VALUES (1)");
  db::Transaction transaction(connection);
  db::Statement insert = connection.prepare(
      "INSERT INTO board_items (key, session_id, position, say, blocks, move) VALUES (?1, 1, ?2, ?3, ?4, ?5)");
  for (int i = 0; i < kBoardItems; ++i) {
    const std::string id = std::to_string(i);
    insert.run(
        "s1-" + id, i, "Let's look at step " + id,
        R"([{"type":"text","id":"t)" + id +
            R"(","text":"Cells divide by mitosis; each daughter cell gets a copy."},)"
            R"({"type":"quiz","id":"q)" +
            id +
            R"(","question":"What divides?","choices":["cells","rocks"],"answer":0},)"
            R"({"type":"flashcard","id":"c)" +
            id + R"(","front":"Mitosis","back":"Cell division"}])",
        R"({"action":"explain","concept":"mitosis","focus":"cells","reply":"Good question","milestoneId":3})");
  }
  transaction.commit();
}

void fill_cards(db::Connection& connection) {
  connection.execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio')");
  db::Transaction transaction(connection);
  db::Statement insert = connection.prepare(
      "INSERT INTO cards (id, course_id, concept, front, back, due_at) VALUES (?1, 1, 'mitosis', ?2, ?3, ?4)");
  for (int i = 0; i < kCards; ++i)
    insert.run("c" + std::to_string(i), "Front of card " + std::to_string(i), "The back of the card", i % 1000);
  transaction.commit();
}

void BM_SessionView500Items(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_board(*db);
  for (auto _ : state) benchmark::DoNotOptimize(load_session_view(*db, 1));
}
BENCHMARK(BM_SessionView500Items)->Unit(benchmark::kMicrosecond);

void BM_BareBoardRead500Items(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_board(*db);
  for (auto _ : state) {
    benchmark::DoNotOptimize(db->query_value<std::int64_t>("SELECT course_id FROM sessions WHERE id = ?1", 1));
    db::Statement rows = db->prepare(
        "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = ?1 ORDER BY position");
    rows.bind_all(1);
    std::size_t bytes = 0;
    while (rows.step())
      bytes += rows.get<std::string>(0).size() + rows.get<std::string>(1).size() +
               rows.get<std::string>(2).size() + rows.get<std::string>(3).size() +
               static_cast<std::size_t>(rows.get<std::int64_t>(4) & 1);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BareBoardRead500Items)->Unit(benchmark::kMicrosecond);

void BM_DueCardsOf5000(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_cards(*db);
  for (auto _ : state) benchmark::DoNotOptimize(list_due_cards(*db, std::nullopt, kDueCardsLimit));
}
BENCHMARK(BM_DueCardsOf5000)->Unit(benchmark::kMicrosecond);

void BM_BareDueCardsReadOf5000(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_cards(*db);
  for (auto _ : state) {
    db::Statement rows = db->prepare(
        "SELECT id, course_id, concept, front, back, due_at, interval_days, reps FROM cards"
        " WHERE due_at <= ?1 AND (?2 IS NULL OR course_id = ?2) ORDER BY due_at LIMIT ?3");
    rows.bind_all(unix_now(), nullptr, kDueCardsLimit);
    std::size_t bytes = 0;
    while (rows.step())
      bytes += rows.get<std::string>(0).size() + rows.get<std::string>(2).size() +
               rows.get<std::string>(3).size() + rows.get<std::string>(4).size() +
               static_cast<std::size_t>(rows.get<std::int64_t>(5) & 1);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BareDueCardsReadOf5000)->Unit(benchmark::kMicrosecond);

// A director that answers every request at once, from a script in a folder of its own.
class InstantDirector {
 public:
  InstantDirector() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    std::ofstream(folder_ / "script.json")
        << R"({"rules":[{"method":"directorStep","result":{"move":{"action":"explain","concept":"mitosis"},)"
           R"("blocks":[{"type":"text","id":"t","text":"Cells divide."}],"calls":[]}}]})";
    ::setenv("ARDEL_STANDIN_SCRIPT", (folder_ / "script.json").c_str(), 1);
    ::unsetenv("ARDEL_STANDIN_LOG");
  }
  ~InstantDirector() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::filesystem::path folder_;
};

AiProcess signed_in_link() {
  auto store = std::make_unique<MemoryCredentialStore>();
  if (!save_session_key(*store, kSessionUser, "bench-token")) std::abort();
  AiOptions options;
  options.credentials = std::move(store);
  options.component = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ardel-core-standin";
  return AiProcess(std::move(options));
}

// One turn with the student's text; the items it adds are removed outside the timing, so
// every turn sees a board of `state.range(0)` items.
void BM_SessionTurn(benchmark::State& state) {
  InstantDirector director;
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  {
    auto db = database.lock();
    fill_board(*db);
    db->execute("DELETE FROM board_items WHERE position >= ?1", state.range(0));
  }
  AiProcess ai = signed_in_link();
  testing::Workers workers;
  for (auto _ : state) {
    auto view =
        workers.run(session_step(database, ai, 1, TurnRequest{"What is mitosis?", false, false, true, {}}));
    if (!view) state.SkipWithError(view.error().message.c_str());
    state.PauseTiming();
    database.lock()->execute("DELETE FROM board_items WHERE position >= ?1", state.range(0));
    database.lock()->execute("DELETE FROM events");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SessionTurn)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardel::session
