// Assignment progress for a course of 50 assignments with 20 milestones each, and
// reordering 200 milestones: each beside the same SQL run straight through the database
// wrapper, so the ratio is the command's own overhead (records, stored lists, the reply).
// The progress is also timed against its best plain SQL at today's size and a hundred
// times it (5,000 assignments), alternately in one run (the counter "ratio").

#include <benchmark/benchmark.h>

#include <algorithm>

#include "ratio.hpp"
#include "setup/setup.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace ardel;

// Each benchmark builds a PlannedCourse before its timed loop, so creating the database and
// filling it stay out of the figures. It then holds one connection for the whole run and calls the
// setup functions or plain SQL on it. The SqlOnly benchmarks run as separate entries to set beside
// their counterparts, while the Vs benchmarks hand both sides to bench::run_against as two
// callables. The reordering pair writes to the database on every pass, so it flips its list of ids
// between passes to keep the work the same.
constexpr int kAssignments = 50;
constexpr int kMilestonesEach = 20;
constexpr int kReordered = 200;

// Ends the process when the open fails, so the member initializer that calls it gets a database or
// does not return.
db::Database open_or_abort(const std::filesystem::path& folder) {
  auto opened = db::open_app_database(folder);
  if (!opened) std::abort();
  return std::move(opened).value();
}

struct PlannedCourse {
  // Must stay declared above database: members are initialized in declaration order, and
  // database's initializer asks home for its folder. Destruction runs in reverse, so the database
  // goes before the home it lives in.
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  std::int64_t course_id = 0;
  std::vector<std::int64_t> assignments;

  // Fills the database through one transaction, so thousands of inserts share a single commit. The
  // lock ends with the constructor, which lets the benchmark take its own afterwards.
  explicit PlannedCourse(int assignment_count, int milestones_each) {
    auto connection = database.lock();
    db::Transaction transaction(*connection);
    connection->execute("INSERT INTO courses (name, folder) VALUES ('bio', '/bio')");
    course_id = connection->last_insert_rowid();
    for (int a = 0; a < assignment_count; ++a) {
      connection->execute("INSERT INTO assignments (course_id, name, folder) VALUES (?1, ?2, ?2)", course_id,
                          "hw" + std::to_string(a));
      // Read before the assignment_setup insert below, which could replace the connection's last
      // row id.
      const std::int64_t id = connection->last_insert_rowid();
      assignments.push_back(id);
      connection->execute("INSERT INTO assignment_setup (assignment_id, scope) VALUES (?1, '{}')", id);
      for (int m = 0; m < milestones_each; ++m) {
        const NewMilestone milestone{"Milestone " + std::to_string(m),
                                     "Some detail.",
                                     "It works.",
                                     "build",
                                     {"Concept one", "Concept two"}};
        const std::int64_t milestone_id = setup::append_milestone(*connection, id, milestone);
        // Integer division marks the first half done: 10 of 20 milestones, or 100 of 200. An odd
        // count would leave the larger part open.
        if (m < milestones_each / 2)
          connection->execute("UPDATE milestones SET status = 'done', done_at = 1 WHERE id = ?1", milestone_id);
      }
    }
    transaction.commit();
  }
};

void BM_AssignmentProgress(benchmark::State& state) {
  PlannedCourse course(kAssignments, kMilestonesEach);
  // Locked once outside the loop, so taking the lock is not part of the measured time.
  auto connection = course.database.lock();
  for (auto _ : state) {
    const std::vector<SetupProgress> progress = setup::setup_progress_by_course(*connection, course.course_id);
    benchmark::DoNotOptimize(to_json_text(OrderedJson(progress)));
  }
}
BENCHMARK(BM_AssignmentProgress)->Unit(benchmark::kMicrosecond);

//! The same query, stepped through with every column read and nothing built.
void BM_AssignmentProgressSqlOnly(benchmark::State& state) {
  PlannedCourse course(kAssignments, kMilestonesEach);
  auto connection = course.database.lock();
  for (auto _ : state) {
    // Prepared anew in each pass, so the SQL figure includes compiling the statement as well as
    // stepping it.
    db::Statement rows = connection->prepare(setup::kProgressByCourseSql);
    rows.bind_all(course.course_id);
    // Counts the text values among the eight columns of each row, which gives the reads a result
    // that the compiler can't discard.
    std::int64_t seen = 0;
    while (rows.step())
      for (int column = 0; column < 8; ++column) seen += rows.column_type(column) == db::StorageClass::Text;
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_AssignmentProgressSqlOnly)->Unit(benchmark::kMicrosecond);

//! The records read and written as the reply, against the best plain SQL for the same
//! answer: one statement of counts per assignment, stepped with every column read.
void BM_AssignmentProgressVsBestSql(benchmark::State& state) {
  // The argument is 50 or 5,000 assignments; with 20 milestones each, that makes 1,000 or 100,000
  // milestone rows.
  PlannedCourse course(static_cast<int>(state.range(0)), kMilestonesEach);
  auto connection = course.database.lock();
  bench::run_against(
      state,
      [&] {
        const std::vector<SetupProgress> progress = setup::setup_progress_by_course(*connection, course.course_id);
        benchmark::DoNotOptimize(to_json_text(OrderedJson(progress)));
      },
      [&] {
        db::Statement rows = connection->prepare(setup::kProgressByCourseSql);
        rows.bind_all(course.course_id);
        std::int64_t seen = 0;
        while (rows.step())
          for (int column = 0; column < 8; ++column) seen += rows.column_type(column) == db::StorageClass::Text;
        benchmark::DoNotOptimize(seen);
      });
}
// With manual time, the library reports the durations set on the state instead of its own clock's,
// which would take in both callables together.
BENCHMARK(BM_AssignmentProgressVsBestSql)
    ->Arg(kAssignments)
    ->Arg(kAssignments * 100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

//! The earlier reading, one milestone query per assignment, against the one statement.
void BM_ProgressPerAssignmentVsOneStatement(benchmark::State& state) {
  // At 5,000 assignments the first callable runs its listing query and then calls list_milestones
  // 5,000 times, against one call on the other side.
  PlannedCourse course(kAssignments * 100, kMilestonesEach);
  auto connection = course.database.lock();
  bench::run_against(
      state,
      [&] {
        db::Statement rows = connection->prepare(
            "SELECT a.id, s.assignment_id IS NOT NULL, s.scope IS NOT NULL FROM assignments a"
            " LEFT JOIN assignment_setup s ON s.assignment_id = a.id WHERE a.course_id = ?1 ORDER BY a.name, "
            "a.id");
        rows.bind_all(course.course_id);
        // The ids are gathered first, so the outer query has been stepped to its end before the
        // milestone calls begin.
        std::vector<std::int64_t> ids;
        while (rows.step()) ids.push_back(rows.get<std::int64_t>(0));
        std::size_t seen = 0;
        for (const std::int64_t id : ids) seen += setup::list_milestones(*connection, id).size();
        benchmark::DoNotOptimize(seen);
      },
      [&] { benchmark::DoNotOptimize(setup::setup_progress_by_course(*connection, course.course_id)); });
}
BENCHMARK(BM_ProgressPerAssignmentVsOneStatement)->UseManualTime()->Unit(benchmark::kMillisecond);

// Gives the milestone ids in the opposite of the order list_milestones returns, so that the first
// reordering has rows to move.
std::vector<std::int64_t> reversed_ids(db::Connection& connection, std::int64_t assignment_id) {
  std::vector<std::int64_t> ids;
  for (const Milestone& each : setup::list_milestones(connection, assignment_id)) ids.push_back(each.id);
  std::reverse(ids.begin(), ids.end());
  return ids;
}

void BM_ReorderMilestones(benchmark::State& state) {
  PlannedCourse course(1, kReordered);
  auto connection = course.database.lock();
  std::vector<std::int64_t> ids = reversed_ids(*connection, course.assignments[0]);
  for (auto _ : state) {
    setup::reorder_milestone_positions(*connection, course.assignments[0], ids);
    // Without this flip, later passes would ask for the order already stored. With 200 ids, index
    // i goes to 199 - i and back: the first listed goes to 199, then to 0, and none keeps its
    // place. The flip is inside the timed loop here and in the SQL version, so both carry its
    // cost.
    std::reverse(ids.begin(), ids.end());
  }
}
BENCHMARK(BM_ReorderMilestones)->Unit(benchmark::kMicrosecond);

void BM_ReorderMilestonesSqlOnly(benchmark::State& state) {
  PlannedCourse course(1, kReordered);
  auto connection = course.database.lock();
  std::vector<std::int64_t> ids = reversed_ids(*connection, course.assignments[0]);
  for (auto _ : state) {
    // One transaction covers the 200 updates of a pass, so the figure holds one commit per
    // reordering, not one per row.
    db::Transaction transaction(*connection);
    db::Statement update =
        connection->prepare("UPDATE milestones SET position = ?3 WHERE id = ?1 AND assignment_id = ?2");
    // The position written is the id's index in the list, counted from zero. The assignment id in
    // the WHERE clause keeps an update from touching another assignment's milestone.
    for (std::size_t index = 0; index < ids.size(); ++index)
      update.run(ids[index], course.assignments[0], static_cast<std::int64_t>(index));
    transaction.commit();
    std::reverse(ids.begin(), ids.end());
  }
}
BENCHMARK(BM_ReorderMilestonesSqlOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
