// Reading a session's board and the due cards, each against the bare SQL reads of the same
// rows through the database wrapper (its columns read in place, as the view reads them),
// timed alternately in the same run (the counter "ratio"), at today's sizes, at the 1,000
// and 3,000 items of a long board and at a hundred times today's; and a session turn with a
// director that answers at once, on a board of 500 and of 1,000 items against one of 10.

#include <unistd.h>

#include <fstream>

#include <benchmark/benchmark.h>

#include "ai/run_async.hpp"

#include "db/db.hpp"
#include "instant_director.hpp"
#include "ratio.hpp"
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

void fill_board(db::Connection& connection, std::int64_t count = kBoardItems) {
  connection.execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/c/bio')");
  connection.execute("INSERT INTO sessions (course_id) VALUES (1)");
  db::Transaction transaction(connection);
  db::Statement insert = connection.prepare(
      "INSERT INTO board_items (key, session_id, position, say, blocks, move) VALUES (?1, 1, ?2, ?3, ?4, ?5)");
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string id = std::to_string(i);
    // Stored as the turns store them: written by the system's own writer.
    const Json blocks = Json::parse(R"([{"type":"text","id":"t)" + id +
                                    R"(","text":"Cells divide by mitosis; each daughter cell gets a copy."},)"
                                    R"({"type":"quiz","id":"q)" +
                                    id +
                                    R"(","question":"What divides?","choices":["cells","rocks"],"answer":0},)"
                                    R"({"type":"flashcard","id":"c)" +
                                    id + R"(","front":"Mitosis","back":"Cell division"}])");
    const Json move = Json::parse(
        R"({"action":"explain","concept":"mitosis","focus":"cells","reply":"Good question","milestoneId":3})");
    insert.run("s1-" + id, i, "Let's look at step " + id, to_json_text(blocks), to_json_text(move));
  }
  transaction.commit();
}

//! `count` cards over `courses` courses; every other card is due, the rest due in a year.
void fill_cards(db::Connection& connection, std::int64_t count = kCards, int courses = 1) {
  for (int c = 0; c < courses; ++c)
    connection.execute("INSERT INTO courses (name, folder) VALUES ('Biology', ?1)", "/c/bio" + std::to_string(c));
  db::Transaction transaction(connection);
  db::Statement insert = connection.prepare(
      "INSERT INTO cards (id, course_id, concept, front, back, due_at) VALUES (?1, ?2, 'mitosis', ?3, ?4, ?5)");
  const std::int64_t later = unix_now() + 365 * 86400;
  for (std::int64_t i = 0; i < count; ++i)
    insert.run("c" + std::to_string(i), 1 + i % courses, "Front of card " + std::to_string(i),
               "The back of the card", i % 2 == 0 ? i % 1000 : later);
  transaction.commit();
}

void bare_board_read(db::Connection& connection) {
  benchmark::DoNotOptimize(
      connection.query_value<std::int64_t>("SELECT course_id FROM sessions WHERE id = ?1", 1));
  db::Statement rows = connection.prepare(
      "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = ?1 ORDER BY position");
  rows.bind_all(1);
  // The columns are read in place, as the view reads them.
  std::size_t bytes = 0;
  while (rows.step())
    bytes += rows.get<std::string_view>(0).size() + rows.get<std::string_view>(1).size() +
             rows.get<std::string_view>(2).size() + rows.get<std::string_view>(3).size() +
             static_cast<std::size_t>(rows.get<std::int64_t>(4) & 1);
  benchmark::DoNotOptimize(bytes);
}

//! The `session_view` reply text against the bare read of its rows.
void BM_SessionViewVsSql(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_board(*db, state.range(0));
  bench::run_against(
      state, [&] { benchmark::DoNotOptimize(session_view_text(*db, 1)); }, [&] { bare_board_read(*db); });
}
// At least four seconds, so the larger board is read several times, as a student's is.
BENCHMARK(BM_SessionViewVsSql)
    ->Arg(kBoardItems)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(kBoardItems * 100)
    ->MinTime(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

//! The view read into records and written (as a turn's reply is), against the same bare read.
void BM_SessionViewParsedVsSql(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_board(*db, state.range(0));
  bench::run_against(
      state, [&] { benchmark::DoNotOptimize(to_json_text(OrderedJson(*load_session_view(*db, 1)))); },
      [&] { bare_board_read(*db); });
}
BENCHMARK(BM_SessionViewParsedVsSql)
    ->Arg(kBoardItems)
    ->Arg(kBoardItems * 100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

//! The Study board's `latest_session` without the board, against the plain count.
void BM_LatestSessionCountVsSql(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_board(*db, state.range(0));
  bench::run_against(
      state, [&] { benchmark::DoNotOptimize(session_view_text(*db, 1, false)); },
      [&] {
        benchmark::DoNotOptimize(db->query_value<std::int64_t>("SELECT course_id FROM sessions WHERE id = ?1", 1));
        benchmark::DoNotOptimize(
            db->query_value<std::int64_t>("SELECT COUNT(*) FROM board_items WHERE session_id = ?1", 1));
      });
}
BENCHMARK(BM_LatestSessionCountVsSql)->Arg(kBoardItems * 100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void bare_due_read(db::Connection& connection, std::string_view query, std::optional<std::int64_t> course_id) {
  db::Statement rows = connection.prepare(query);
  rows.bind_all(unix_now(), course_id, kDueCardsLimit);
  std::size_t bytes = 0;
  while (rows.step())
    bytes += rows.get<std::string>(0).size() + rows.get<std::string>(2).size() + rows.get<std::string>(3).size() +
             rows.get<std::string>(4).size() + static_cast<std::size_t>(rows.get<std::int64_t>(5) & 1);
  benchmark::DoNotOptimize(bytes);
}

constexpr std::string_view kOrForm =
    "SELECT id, course_id, concept, front, back, due_at, interval_days, reps FROM cards"
    " WHERE due_at <= ?1 AND (?2 IS NULL OR course_id = ?2) ORDER BY due_at LIMIT ?3";

//! `due_cards` of one course (range 1) or of all (range 0) among ten courses, against the
//! best plain read of the same cards.
void BM_DueCardsVsSql(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_cards(*db, state.range(0), 10);
  const std::optional<std::int64_t> course = state.range(1) ? std::optional<std::int64_t>(3) : std::nullopt;
  bench::run_against(
      state, [&] { benchmark::DoNotOptimize(list_due_cards(*db, course, kDueCardsLimit)); },
      [&] { bare_due_read(*db, course ? kDueCardsOfCourseSql : kDueCardsSql, course); });
}
BENCHMARK(BM_DueCardsVsSql)
    ->Args({kCards, 1})
    ->Args({kCards * 100, 1})
    ->Args({kCards, 0})
    ->Args({kCards * 100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

//! The earlier single form, "(?2 IS NULL OR course_id = ?2)", against today's of one course.
void BM_DueCardsOrFormVsIndexRange(benchmark::State& state) {
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  auto db = database.lock();
  fill_cards(*db, state.range(0), 10);
  bench::run_against(
      state, [&] { bare_due_read(*db, kOrForm, 3); }, [&] { bare_due_read(*db, kDueCardsOfCourseSql, 3); });
}
BENCHMARK(BM_DueCardsOrFormVsIndexRange)->Arg(kCards * 100)->UseManualTime()->Unit(benchmark::kMicrosecond);

AiProcess signed_in_link() {
  auto store = std::make_unique<MemoryCredentialStore>();
  if (!save_session_key(*store, kSessionUser, "bench-token")) std::abort();
  AiOptions options;
  options.credentials = std::move(store);
  options.component = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ardel-core-standin";
  return AiProcess(std::move(options));
}

// One turn with the student's text on a board of `state.range(0)` items, against the same
// turn on a board of 10, alternately; each side removes the items its turn added (in both
// timings alike), so every turn sees the board it started with.
void BM_SessionTurnVsSmallBoard(benchmark::State& state) {
  ardel::bench::InstantDirector director("mitosis", "Cells divide.");
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  const std::int64_t large = state.range(0), small = 10;
  {
    auto db = database.lock();
    fill_board(*db, large);
    db->execute("INSERT INTO sessions (course_id) VALUES (1)");
    db->execute(
        "INSERT INTO board_items (key, session_id, position, say, blocks, move)"
        " SELECT 's2-' || position, 2, position, say, blocks, move FROM board_items WHERE session_id = 1 AND "
        "position < ?1",
        small);
  }
  AiProcess ai = signed_in_link();
  testing::Workers workers;
  const auto turn = [&](std::int64_t session, std::int64_t items) {
    auto view =
        workers.run(session_step(database, ai, session, TurnRequest{"What is mitosis?", false, false, true, {}}));
    if (!view) state.SkipWithError(view.error().message.c_str());
    benchmark::DoNotOptimize(view);
    auto db = database.lock();
    db->execute("DELETE FROM board_items WHERE session_id = ?1 AND position >= ?2", session, items);
    db->execute("DELETE FROM events");
  };
  bench::run_against(
      state, [&] { turn(1, large); }, [&] { turn(2, small); });
}
BENCHMARK(BM_SessionTurnVsSmallBoard)->Arg(500)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardel::session
