// The course model view and storing a syllabus reading on a large course:
// 20 units of 10 concepts, 20 assessments and 40 read assignments with 10 questions each.

#include <benchmark/benchmark.h>

#include "course/course.hpp"
#include "support/temp_home.hpp"

namespace {

using namespace ardel;

// Measures work on a course held in a temporary database. Each benchmark builds its own
// LargeCourse outside the timed loop, then repeats one call: building the overview, storing the
// reading again, or picking a lesson's context out of an overview. The generated names matter,
// because the assignments and the lesson query refer to them.
constexpr int kUnits = 20;
constexpr int kConceptsPerUnit = 10;
constexpr int kAssessments = 20;
constexpr int kAssignments = 40;
constexpr int kQuestionsPerAssignment = 10;

ReadCourse large_reading() {
  ReadCourse reading{"Calculus", "MATH 101", "Fall", {}, {}};
  for (int u = 0; u < kUnits; ++u) {
    ReadUnit unit{"Unit " + std::to_string(u), "2025-01-01", "2025-02-01", "A summary of the unit.", {}};
    // Numbering by u * 100 + c leaves a gap between units: unit 19, concept 5 gives "Concept
    // 1905", which BM_LessonContext asks for in lower case. Names stay unique up to 100 concepts a
    // unit.
    for (int c = 0; c < kConceptsPerUnit; ++c) unit.concepts.push_back("Concept " + std::to_string(u * 100 + c));
    reading.units.push_back(std::move(unit));
  }
  // Days run from 10 to 29, so each date exists in March; more than 22 assessments would pass the
  // 31st.
  for (int a = 0; a < kAssessments; ++a)
    reading.assessments.push_back(ReadAssessment{"Assessment " + std::to_string(a),
                                                 "exam",
                                                 "2025-03-" + std::to_string(10 + a),
                                                 "5%",
                                                 {"Unit 1", "Unit 2"}});
  return reading;
}

db::Database open_or_abort(const std::filesystem::path& folder) {
  auto opened = db::open_app_database(folder);
  if (!opened) std::abort();
  return std::move(opened).value();
}

struct LargeCourse {
  // Must stay above database, whose initializer uses this folder; destruction runs in reverse, so
  // the database goes first.
  testing::TempHome home;
  db::Database database = open_or_abort(home.data_dir());
  std::int64_t course_id = 0;

  LargeCourse() {
    auto connection = database.lock();
    connection->execute("INSERT INTO courses (name, folder) VALUES ('calc', '/calc')");
    course_id = connection->last_insert_rowid();
    course::store_course_reading(*connection, course_id, large_reading(), "0123456789abcdef");
    ReadAssignment read{"t", "An assignment summary.", "2025-04-01", "Assessment 3", {}};
    for (int q = 0; q < kQuestionsPerAssignment; ++q)
      read.questions.push_back(ReadQuestion{std::to_string(q), "Explain the concept.", {"Concept 1"}});
    for (int a = 0; a < kAssignments; ++a) {
      // ?2 fills both name and folder. The new row's id is read below before anything else is
      // inserted.
      connection->execute("INSERT INTO assignments (course_id, name, folder) VALUES (?1, ?2, ?2)", course_id,
                          "hw" + std::to_string(a));
      course::store_assignment_reading(*connection, course_id, connection->last_insert_rowid(), read, "fp");
    }
  }
};

void BM_CourseOverview(benchmark::State& state) {
  LargeCourse course;
  auto connection = course.database.lock();
  for (auto _ : state) benchmark::DoNotOptimize(course::course_overview(*connection, course.course_id));
}
BENCHMARK(BM_CourseOverview)->Unit(benchmark::kMicrosecond);

void BM_StoreCourseReading(benchmark::State& state) {
  LargeCourse course;
  const ReadCourse reading = large_reading();
  auto connection = course.database.lock();
  // The constructor has already stored this same reading, so each pass measures a repeat store,
  // not a first one.
  for (auto _ : state) course::store_course_reading(*connection, course.course_id, reading, "0123456789abcdef");
}
BENCHMARK(BM_StoreCourseReading)->Unit(benchmark::kMicrosecond);

void BM_LessonContext(benchmark::State& state) {
  LargeCourse course;
  // Built once before the loop, so only the lookup in the model is timed.
  CourseModel model = course::course_overview(*course.database.lock(), course.course_id);
  for (auto _ : state)
    benchmark::DoNotOptimize(course::lesson_context(model, "calc", "concept 1905", std::nullopt));
}
BENCHMARK(BM_LessonContext)->Unit(benchmark::kMicrosecond);

}  // namespace
