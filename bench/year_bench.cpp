// A year of a student's use against a month of it: 16 courses with their 176 assignments
// in both, and a year's history (400 sessions of 26,000 board items, 5,000 cards, 2,000 work
// notes, 300 lessons, 19,000 model calls) against a sixteenth of it, stored in the program's
// own forms. The screens show the same rows in both (the latest session's board, the cards
// due today, the open notes, the newest lessons), so each command of the screens' opening
// and of a turn is timed at a year against the same command at a month, alternately (the
// counter "ratio"). Beside them: one course's model among 64 courses against among 8, and
// the opening turn of a milestone among 40,000 older board items against among 1,000.

#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include <benchmark/benchmark.h>

#include "instant_director.hpp"
#include "lib/lib.hpp"
#include "ratio.hpp"
#include "setup/setup.hpp"
#include "support/null_host.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

constexpr int kUnitsPerCourse = 6;
constexpr int kConceptsPerUnit = 5;
constexpr int kAssignmentsPerCourse = 11;
constexpr int kMilestonesPerAssignment = 4;
constexpr int kItemsPerSession = 65;
constexpr int kEventsPerSession = 20;
constexpr int kCardsDueToday = 150;
constexpr int kOpenNotes = 5;
constexpr int kLessonsShown = 19;

//! How much history a database holds.
struct History {
  int courses = 16;
  int sessions = 400;
  int cards = 5000;
  int notes = 2000;
  int lessons = 300;
  int calls = 19000;
};

constexpr History kYear{};
constexpr History kMonth{16, 25, 312, 125, 19, 1187};

std::string blocks_text(int item) {
  const std::string id = std::to_string(item);
  return to_json_text(Json::parse(
      R"([{"type":"text","id":"t)" + id +
      R"(","text":"Cells divide by mitosis; each daughter cell gets a copy."},)" + R"({"type":"quiz","id":"q)" +
      id + R"(","question":"What divides?","choices":["cells","rocks"],"answer":0},)" +
      R"({"type":"flashcard","id":"c)" + id + R"(","front":"Mitosis","back":"Cell division"}])"));
}

std::string move_text(std::optional<std::int64_t> milestone) {
  Json move{{"action", "explain"}, {"concept", "continuity"}, {"reply", "Good question"}};
  if (milestone) move["milestoneId"] = *milestone;
  return to_json_text(move);
}

void seed_course(db::Connection& sql, const std::filesystem::path& root, int course) {
  const std::string name = "Course " + std::to_string(course);
  std::filesystem::create_directories(root / name);
  sql.execute("INSERT INTO courses (id, name, code, folder) VALUES (?1, ?2, ?3, ?4)", course, name,
              "C" + std::to_string(100 + course), (root / name).string());
  sql.execute(
      "INSERT INTO course_meta (course_id, title, code, term, read_at, syllabus_fp) VALUES (?1, ?2, ?3, "
      "'Fall', unixepoch(), 'fp')",
      course, name, "C" + std::to_string(100 + course));
  sql.execute("INSERT INTO notebooks (course_id, text) VALUES (?1, '- Likes pictures.')", course);
  db::Statement unit = sql.prepare(
      "INSERT INTO units (course_id, position, title, starts, ends, summary) VALUES (?1, ?2, ?3, NULL, NULL, ?4)");
  db::Statement concept_row = sql.prepare("INSERT INTO concepts (unit_id, position, name) VALUES (?1, ?2, ?3)");
  db::Statement mastery =
      sql.prepare("INSERT INTO mastery (course_id, concept, score, attempts, correct) VALUES (?1, ?2, 0.5, 3, 2)");
  for (int u = 0; u < kUnitsPerCourse; ++u) {
    unit.run(course, u, "Unit " + std::to_string(u), "What the unit covers, in a sentence or two.");
    const std::int64_t unit_id = sql.last_insert_rowid();
    for (int c = 0; c < kConceptsPerUnit; ++c) {
      const std::string concept_name = "concept " + std::to_string(u) + "." + std::to_string(c);
      concept_row.run(unit_id, c, concept_name);
      mastery.run(course, concept_name);
    }
  }
  db::Statement assessment = sql.prepare(
      "INSERT INTO assessments (course_id, position, title, kind, due, weight, unit_titles)"
      " VALUES (?1, ?2, ?3, 'essay', ?4, '10%', '[\"Unit 0\"]')");
  for (int a = 0; a < kUnitsPerCourse; ++a)
    assessment.run(course, a, "Assessment " + std::to_string(a), "2030-0" + std::to_string(1 + a) + "-15");
  const std::int64_t first_assessment = sql.last_insert_rowid() - kUnitsPerCourse + 1;
  db::Statement assignment = sql.prepare(
      "INSERT INTO assignments (course_id, name, folder, summary, questions, assessment_id, read_fp)"
      " VALUES (?1, ?2, ?3, 'Write it up.', '[{\"label\":\"1\",\"text\":\"Why?\",\"concepts\":[]}]', ?4, 'fp')");
  db::Statement file = sql.prepare(
      "INSERT INTO files (course_id, assignment_id, rel_path, name, ext, kind, size, modified, is_syllabus)"
      " VALUES (?1, ?2, ?3, ?4, 'pdf', 'pdf', 1000, 1700000000, ?5)");
  db::Statement setup = sql.prepare(
      "INSERT INTO assignment_setup (assignment_id, scope, planned_at) VALUES (?1, '{\"summary\":\"All\"}', 1)");
  db::Statement milestone =
      sql.prepare("INSERT INTO milestones (assignment_id, position, title, status) VALUES (?1, ?2, ?3, 'todo')");
  file.run(course, std::nullopt, "syllabus.pdf", "syllabus.pdf", 1);
  for (int a = 0; a < kAssignmentsPerCourse; ++a) {
    const std::string folder = "hw" + std::to_string(a);
    assignment.run(course, "Homework " + std::to_string(a), folder,
                   a < kUnitsPerCourse ? std::optional<std::int64_t>(first_assessment + a) : std::nullopt);
    const std::int64_t id = sql.last_insert_rowid();
    for (int f = 0; f < 3; ++f)
      file.run(course, id, folder + "/part" + std::to_string(f) + ".pdf", "part" + std::to_string(f) + ".pdf", 0);
    setup.run(id);
    for (int m = 0; m < kMilestonesPerAssignment; ++m) milestone.run(id, m, "Step " + std::to_string(m));
    sql.execute(
        "INSERT INTO work_files (assignment_id, rel_path, fp, text, seen_at) VALUES (?1, 'main.py', 'fp', "
        "'print(1)', 1)",
        id);
  }
}

//! One session of `course`: on an assignment's track (its items naming the assignment's
//! first milestone) or the course's; `ended` unless it is the newest.
void seed_session(db::Connection& sql, int course, std::optional<std::int64_t> assignment, int items, bool ended) {
  // An ended session lies days back; the open one began a few minutes ago.
  const std::int64_t started = unix_now() - (ended ? 86400 * 3 : 600);
  sql.execute(
      "INSERT INTO sessions (course_id, assignment_id, track, started_at, ended_at) VALUES (?1, ?2, ?3, ?4, ?5)",
      course, assignment, assignment ? "assignment" : "course", started,
      ended ? std::optional<std::int64_t>(started + 1800) : std::nullopt);
  const std::int64_t session = sql.last_insert_rowid();
  const std::optional<std::int64_t> milestone =
      assignment
          ? std::optional<std::int64_t>(sql.query_value<std::int64_t>(
                "SELECT id FROM milestones WHERE assignment_id = ?1 ORDER BY position LIMIT 1", *assignment))
          : std::nullopt;
  db::Statement item = sql.prepare(
      "INSERT INTO board_items (key, session_id, position, say, blocks, move, created_at)"
      " VALUES (?1, ?2, ?3, 'Let us look at it.', ?4, ?5, ?6)");
  for (int i = 0; i < items; ++i)
    item.run("s" + std::to_string(session) + "-" + std::to_string(i), session, i, blocks_text(i),
             move_text(milestone), started + 10 * i);
  db::Statement event = sql.prepare(
      "INSERT INTO events (session_id, item_key, kind, payload, text, at) VALUES (?1, ?2, 'answer', ?3, "
      "'answered', "
      "?4)");
  for (int e = 0; e < kEventsPerSession; ++e)
    event.run(session, "s" + std::to_string(session) + "-" + std::to_string(e),
              to_json_text(Json{{"blockId", "q" + std::to_string(e)}, {"correct", e % 3 != 0}}), started + 10 * e);
}

//! The database in `data_folder`, its courses' folders and the first assignment's code
//! folder below `root`.
void seed(const std::filesystem::path& data_folder, const std::filesystem::path& root, const History& history) {
  auto opened = db::open_app_database(data_folder);
  if (!opened) std::abort();
  auto sql = opened->lock();
  db::Transaction transaction(*sql);
  for (int course = 1; course <= history.courses; ++course) seed_course(*sql, root, course);
  const auto code = root / "code";
  std::filesystem::create_directories(code);
  std::ofstream(code / "main.py") << "def limit(f, a):\n    return f(a)\n";
  sql->execute("INSERT INTO code_folders (assignment_id, path) VALUES (1, ?1)", code.string());
  const int assignments = history.courses * kAssignmentsPerCourse;
  // Older sessions over every course and assignment; course 1's newest, a course session, is
  // the one its screens show.
  for (int s = 0; s + 1 < history.sessions; ++s) {
    const int course = 1 + s % history.courses;
    const bool on_assignment = s % 2 == 0;
    // Each course's last assignment has no session yet: its milestones are on no board.
    const std::int64_t assignment =
        1 + (course - 1) * kAssignmentsPerCourse + (s / history.courses) % (kAssignmentsPerCourse - 1);
    seed_session(*sql, course, on_assignment ? std::optional<std::int64_t>(assignment) : std::nullopt,
                 kItemsPerSession, true);
  }
  seed_session(*sql, 1, std::nullopt, kItemsPerSession, false);
  db::Statement card = sql->prepare(
      "INSERT INTO cards (id, course_id, concept, front, back, due_at, interval_days, reps)"
      " VALUES (?1, ?2, 'continuity', ?3, 'The back of the card', ?4, 3, 2)");
  for (int c = 0; c < history.cards; ++c)
    card.run("card-" + std::to_string(c), 1 + c % history.courses, "Front of card " + std::to_string(c),
             c < kCardsDueToday ? unix_now() - 3600 : unix_now() + 86400 * (1 + c % 60));
  db::Statement note = sql->prepare(
      "INSERT INTO work_notes (assignment_id, rel_path, line, line_text, text, kind, status)"
      " VALUES (?1, 'main.py', ?2, 'print(1)', 'Name the value.', 'fix', ?3)");
  for (int n = 0; n < kOpenNotes; ++n) note.run(1, n + 1, "open");
  for (int n = kOpenNotes; n < history.notes; ++n) note.run(1 + n % assignments, n + 1, "resolved");
  db::Statement review = sql->prepare(
      "INSERT INTO work_reviews (assignment_id, milestone_id, evidence) VALUES (?1, NULL, "
      "'{\"status\":\"pass\"}')");
  for (int r = 0; r < history.notes / 4; ++r) review.run(1 + r % assignments);
  db::Statement lesson = sql->prepare(
      "INSERT INTO lessons (id, course_id, assignment_id, topic, title, json, notes, created_at)"
      " VALUES (?1, ?2, NULL, 'limits', 'Limits', ?3, '[]', ?4)");
  const std::string lesson_json = to_json_text(Json{
      {"title", "Limits"}, {"sections", Json::array({{{"heading", "What"}, {"text", "A limit is where."}}})}});
  // Course 1 shows its lessons; the others lie in the other courses.
  for (int l = 0; l < history.lessons; ++l)
    lesson.run("l" + std::to_string(l), l < kLessonsShown ? 1 : 2 + l % (history.courses - 1), lesson_json,
               1700000000 + (l < kLessonsShown ? 10'000'000 + l : l));
  db::Statement call = sql->prepare(
      "INSERT INTO model_calls (route, purpose, provider_id, model, mode, input_tokens, output_tokens,"
      " cache_read_tokens, cache_write_tokens, cost_usd, latency_ms, ok) VALUES ('director', 'session', 'ardel',"
      " 'm', 'text', 1000, 200, 0, 0, 0.001, 900, 1)");
  for (int c = 0; c < history.calls; ++c) call.run();
  transaction.commit();
}

AppOptions signed_in_options() {
  auto store = std::make_unique<MemoryCredentialStore>();
  if (!save_session_key(*store, kSessionUser, "bench-token")) std::abort();
  AppOptions options;
  options.ai.credentials = std::move(store);
  options.ai.component = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ardel-core-standin";
  return options;
}

//! The program over one seeded database, its commands called as the window calls them.
class Program {
 public:
  explicit Program(const History& history) {
    seed(home_.data_dir(), home_.root(), history);
    app_ = std::make_unique<Application>(signed_in_options());
    if (!app_->setup_hook(host_)) std::abort();
  }
  ~Program() { app_->stop(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  //! Calls `command` and waits for its answer; aborts the run on an error answer.
  void call(const std::string& command, const std::string& arguments) {
    std::unique_lock lock(mutex_);
    answered_ = false;
    shell::Invocation invocation{command, arguments, false, shell::Responder([this](const shell::Answer& answer) {
                                   std::lock_guard inner(mutex_);
                                   failed_ = answer.kind == shell::Answer::Kind::Error ? answer.body : "";
                                   answered_ = true;
                                   done_.notify_one();
                                 })};
    lock.unlock();
    if (!app_->invoke_dispatch(invocation)) std::abort();
    lock.lock();
    done_.wait(lock, [&] { return answered_; });
    if (!failed_.empty()) {
      std::fprintf(stderr, "%s %s: %s\n", command.c_str(), arguments.c_str(), failed_.c_str());
      std::abort();
    }
  }

  template <class T, class... Args>
  T value(std::string_view sql, const Args&... args) {
    return app_->state()->db.lock()->query_value<T>(sql, args...);
  }
  void execute(std::string_view sql, std::int64_t id, std::int64_t position) {
    app_->state()->db.lock()->execute(sql, id, position);
  }

 private:
  testing::TempHome home_;
  testing::NullHost host_;
  std::unique_ptr<Application> app_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool answered_ = false;
  std::string failed_;
};

//! What the screens show in a database: course 1, its first assignment, its newest session.
struct Shown {
  explicit Shown(Program& program)
      : session(program.value<std::int64_t>("SELECT MAX(id) FROM sessions WHERE course_id = 1")) {}
  std::int64_t session;
};

std::string text_of(const Json& value) { return to_json_text(value); }

//! A command of the screens and its arguments, given what the screens show.
struct ShownCall {
  const char* name;
  const char* command;
  Json (*arguments)(const Shown&);
};

const ShownCall kShownCalls[] = {
    {"list_courses", "list_courses", [](const Shown&) { return Json::object(); }},
    {"course_model", "course_model",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"assignment_progress", "assignment_progress",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"list_assignments", "list_assignments",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"list_files", "list_files",
     [](const Shown&) {
       return Json{{"courseId", 1}, {"assignmentId", nullptr}};
     }},
    {"course_doodles", "course_doodles",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"due_count/all", "due_count", [](const Shown&) { return Json::object(); }},
    {"due_count/course", "due_count",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"due_cards/all", "due_cards", [](const Shown&) { return Json::object(); }},
    {"due_cards/course", "due_cards",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"list_lessons", "list_lessons",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"latest_session/head", "latest_session",
     [](const Shown&) {
       return Json{{"courseId", 1}, {"items", false}};
     }},
    {"latest_session", "latest_session",
     [](const Shown&) {
       return Json{{"courseId", 1}};
     }},
    {"session_view", "session_view",
     [](const Shown& shown) {
       return Json{{"sessionId", shown.session}};
     }},
    {"assignment_setup", "assignment_setup",
     [](const Shown&) {
       return Json{{"assignmentId", 1}};
     }},
    {"work_notes", "work_notes",
     [](const Shown&) {
       return Json{{"assignmentId", 1}};
     }},
    {"work_files", "work_files",
     [](const Shown&) {
       return Json{{"assignmentId", 1}};
     }},
    {"code_folder", "code_folder",
     [](const Shown&) {
       return Json{{"assignmentId", 1}};
     }},
    {"personal_notes", "personal_notes",
     [](const Shown&) {
       return Json{{"assignmentId", 1}};
     }},
    {"session_event", "session_event",
     [](const Shown& shown) {
       return Json{{"sessionId", shown.session},
                   {"itemKey", "s" + std::to_string(shown.session) + "-1"},
                   {"event", {{"type", "flip"}, {"blockId", "c1"}}}};
     }},
    {"review_card", "review_card",
     [](const Shown&) {
       return Json{{"cardId", "card-7"}, {"rating", "good"}};
     }},
};

//! One director for the whole run: the programs start their components from its script.
void use_instant_director() {
  static bench::InstantDirector director("limits", "A limit is where a function heads.");
}

struct World {
  World() { use_instant_director(); }
  Program year{kYear};
  Program month{kMonth};
  Shown year_shown{year};
  Shown month_shown{month};
};

World& world() {
  static World instance;
  return instance;
}

void BM_YearAgainstMonth(benchmark::State& state, const ShownCall& shown_call) {
  World& w = world();
  const std::string at_year = text_of(shown_call.arguments(w.year_shown));
  const std::string at_month = text_of(shown_call.arguments(w.month_shown));
  bench::run_against(
      state, [&] { w.year.call(shown_call.command, at_year); },
      [&] { w.month.call(shown_call.command, at_month); });
}

// A turn of the newest session (the student's text and the director's answer), each
// side taking the items it added off again, so every turn sees the board it started with.
void turn(Program& program, std::int64_t session) {
  program.call("session_step",
               text_of(Json{{"sessionId", session}, {"request", "What is a limit?"}, {"typed", true}}));
  program.execute("DELETE FROM board_items WHERE session_id = ?1 AND position >= ?2", session, kItemsPerSession);
}

void BM_YearAgainstMonthTurn(benchmark::State& state) {
  World& w = world();
  bench::run_against(
      state, [&] { turn(w.year, w.year_shown.session); }, [&] { turn(w.month, w.month_shown.session); });
}

// One course's model among 64 courses against among 8.
void BM_CourseModel64Against8(benchmark::State& state) {
  Program many{History{64, 1, 0, 0, 0, 0}};
  Program few{History{8, 1, 0, 0, 0, 0}};
  const std::string arguments = text_of(Json{{"courseId", 1}});
  bench::run_against(
      state, [&] { many.call("course_model", arguments); }, [&] { few.call("course_model", arguments); });
}

// The opening turn of an assignment session, whose milestone no board names yet, among
// 40,000 older board items against among 1,000.
std::int64_t opening_session(Program& program) {
  // The newest assignment of course 1 whose milestones no older session names.
  program.call("start_session",
               text_of(Json{{"courseId", 1}, {"assignmentId", kAssignmentsPerCourse}, {"track", "assignment"}}));
  return program.value<std::int64_t>("SELECT MAX(id) FROM sessions");
}

void opening_turn(Program& program, std::int64_t session) {
  program.call("session_step",
               text_of(Json{{"sessionId", session}, {"request", "Where do I start?"}, {"typed", true}}));
  program.execute("DELETE FROM board_items WHERE session_id = ?1 AND position >= ?2", session, 0);
}

void BM_OpeningTurn40000Against1000(benchmark::State& state) {
  use_instant_director();
  // Older sessions of assignments 1..10 only (the opening one, 11, has none).
  Program many{History{1, 40000 / kItemsPerSession, 0, 0, 0, 0}};
  Program few{History{1, 1000 / kItemsPerSession, 0, 0, 0, 0}};
  const std::int64_t many_session = opening_session(many);
  const std::int64_t few_session = opening_session(few);
  bench::run_against(
      state, [&] { opening_turn(many, many_session); }, [&] { opening_turn(few, few_session); });
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const ShownCall& shown_call : kShownCalls)
    benchmark::RegisterBenchmark((std::string("BM_YearAgainstMonth/") + shown_call.name).c_str(),
                                 BM_YearAgainstMonth, shown_call)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_YearAgainstMonth/session_step", BM_YearAgainstMonthTurn)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_CourseModel64Against8", BM_CourseModel64Against8)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_OpeningTurn40000Against1000", BM_OpeningTurn40000Against1000)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
}  // namespace ardel
