/*
 * Issues lesson ids and moves lessons between NewLesson or Lesson values and rows of the lessons
 * table. The document and the notes are stored as JSON text, encoded by insert_lesson and decoded
 * by lesson_from_row. Both queries use the same column list and row reader.
 */
#include <algorithm>
#include <atomic>
#include <chrono>

#include "course/course.hpp"

namespace ardel::course {
namespace {

// lesson_from_row reads these columns by number, so their order must change in both places. The
// space at the end separates the WHERE that callers append.
constexpr std::string_view kLessonColumns =
    "SELECT id, topic, title, assignment_id, created_at, json, notes FROM lessons ";

std::string notes_text(const std::vector<std::string>& notes) {
  Json list = Json::array();
  for (const std::string& note : notes) list.push_back(note);
  return to_json_text(list);
}

}  // namespace

std::string next_lesson_id() {
  // Ids follow the clock in milliseconds, but never repeat within a run: a second id in
  // the same millisecond (or after the clock stepped back) takes the next free number.
  static std::atomic<std::int64_t> last_issued{-1};
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  // A clock set before 1970 would give a negative number; it counts as 0.
  const std::int64_t now = std::max<std::int64_t>(since_epoch.count(), 0);
  std::int64_t previous = last_issued.load();
  std::int64_t issued = 0;
  // With 1000 issued last and the clock at 1000, the next id is 1001; with the clock at 5000 it is
  // 5000. When another thread gets in first, the failed exchange puts its number into previous and
  // the next round counts on from there.
  do {
    issued = std::max(now, previous + 1);
  } while (!last_issued.compare_exchange_weak(previous, issued));
  return "l" + std::to_string(issued);
}

void insert_lesson(db::Connection& connection, const NewLesson& lesson) {
  Json document = lesson.document;
  // The row and the document carry the id the system answered with.
  if (document.is_object()) document["id"] = lesson.id;
  // The default title stays when the document is no object or its title is missing or no text; an
  // empty text is taken as it is.
  std::string title(kDefaultLessonTitle);
  if (document.is_object()) {
    const auto found = document.find("title");
    if (found != document.end() && found->is_string()) title = found->get<std::string>();
  }
  // created_at is not given here, so its value is left to the table.
  connection.execute(
      "INSERT INTO lessons (id, course_id, assignment_id, topic, title, json, notes)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      lesson.id, lesson.course_id, lesson.assignment_id, lesson.topic, title, to_json_text(document),
      notes_text(lesson.notes));
}

// Call it only after step() has answered true, with a statement built from kLessonColumns.
Lesson lesson_from_row(const db::Statement& row) {
  Lesson lesson;
  lesson.id = row.get<std::string>(0);
  lesson.topic = row.get<std::string>(1);
  lesson.title = row.get<std::string>(2);
  lesson.assignment_id = row.get<std::optional<std::int64_t>>(3);
  lesson.created_at = row.get<std::int64_t>(4);
  lesson.lesson = stored_value_or_null(row.get<std::string>(5));
  lesson.notes = stored_texts(row.get<std::string>(6));
  return lesson;
}

std::vector<Lesson> recent_lessons(db::Connection& connection, std::int64_t course_id) {
  // rowid settles the order of lessons with the same created_at, the higher one first.
  db::Statement rows = connection.prepare(std::string(kLessonColumns) +
                                          "WHERE course_id = ?1 ORDER BY created_at DESC, rowid DESC LIMIT " +
                                          std::to_string(kMaxListedLessons));
  rows.bind_all(course_id);
  std::vector<Lesson> lessons;
  while (rows.step()) lessons.push_back(lesson_from_row(rows));
  return lessons;
}

std::optional<Lesson> load_lesson(db::Connection& connection, std::string_view id) {
  db::Statement row = connection.prepare(std::string(kLessonColumns) + "WHERE id = ?1");
  row.bind_all(id);
  if (!row.step()) return std::nullopt;
  return lesson_from_row(row);
}

}  // namespace ardel::course
