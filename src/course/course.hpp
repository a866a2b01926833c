#pragma once
//! The course model: what was read from a course's syllabus and assignment files, the
//! student's edits to it, lessons, board doodles, and the model-backed bodies that read a
//! course, write a lesson and pick doodles.
//!
//! Operations that take a `db::Connection` run while the caller holds the database lock
//! and throw `db::Error` on a database failure. Operations that take the `db::Database`
//! take the lock themselves, in sections, never across a wait, and answer `AiError`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "course/text.hpp"  // the Unicode text helpers, shared with the assignment modules
#include "db/db.hpp"
#include "records/expected.hpp"
#include "records/records.hpp"

namespace ardel {

//! The current UTC date as "YYYY-MM-DD"; "1970-01-01" when the clock reads before the epoch.
std::string today_string();

namespace course {

inline constexpr std::string_view kNoSuchCourse = "No such course";
inline constexpr std::string_view kNoSuchUnit = "No such unit";
inline constexpr std::string_view kNoSuchAssessment = "No such assessment";
inline constexpr std::string_view kNoSuchAssignment = "No such assignment";
inline constexpr std::string_view kUnitNeedsName = "Give the unit a name.";
inline constexpr std::string_view kAssessmentNeedsName = "Give it a name.";
inline constexpr std::string_view kLessonNeedsTopic = "Say what the lesson should be about.";
inline constexpr std::string_view kDefaultLessonTitle = "Lesson";

//! Most lessons `recent_lessons` lists.
inline constexpr int kMaxListedLessons = 50;
//! Most questions one lesson request carries.
inline constexpr std::size_t kMaxLessonQuestions = 40;
//! Most topics one doodle request carries.
inline constexpr std::size_t kMaxDoodleTopics = 40;

// ---- The course model view ------------------------------------------------------------

//! The course's meta, units with concepts, assessments (earliest due first, undated last)
//! and assignments (by folder). An unknown course gives null meta and empty lists.
CourseModel course_overview(db::Connection& connection, std::int64_t course_id);

// ---- Editing --------------------------------------------------------------------------

//! Replaces a unit's title, dates and concepts in one transaction; `not_found` when the
//! unit does not exist.
Expected<Unit, AiError> save_unit_edit(db::Connection& connection, const UnitEdit& edit);
//! Changes an assessment (or adds one to `course_id` when `id` is absent) and, when an
//! assignment is named, makes it the assessment's only linked assignment. Refuses with
//! `not_found` an unknown assessment or course, and an assignment not of that course,
//! before writing anything. Answers the assessment's id.
Expected<std::int64_t, AiError> save_assessment_edit(db::Connection& connection, const AssessmentEdit& edit);
//! Deletes one assessment (its assignments lose their link); `not_found` when none is.
Expected<Unit, AiError> delete_assessment(db::Connection& connection, std::int64_t id);

//! The `edit_unit` and `edit_assessment` commands: a blank title is refused before the
//! database lock is taken; database failures become kind `server`.
Expected<Unit, AiError> edit_unit(db::Database& database, const UnitEdit& edit);
Expected<std::int64_t, AiError> edit_assessment(db::Database& database, const AssessmentEdit& edit);

// ---- Lessons --------------------------------------------------------------------------

//! A lesson to store; the document is the AI component's lesson (any JSON value).
struct NewLesson {
  std::string id;
  std::int64_t course_id = 0;
  std::optional<std::int64_t> assignment_id;
  std::string topic;
  Json document;
  std::vector<std::string> notes;
};

//! "l" and the milliseconds since the epoch; never the same id twice in one run.
std::string next_lesson_id();
//! Stores the lesson under its id, which is also written into an object document.
void insert_lesson(db::Connection& connection, const NewLesson& lesson);
//! The course's newest kMaxListedLessons lessons, newest first.
std::vector<Lesson> recent_lessons(db::Connection& connection, std::int64_t course_id);
std::optional<Lesson> load_lesson(db::Connection& connection, std::string_view id);
//! A row of (id, topic, title, assignment_id, created_at, json, notes).
Lesson lesson_from_row(const db::Statement& row);

//! What a lesson request tells the AI component about the course.
struct LessonContext {
  std::string course;              //!< the course label
  std::string context;             //!< the units that bear on the topic
  Json questions = Json::array();  //!< [{label, text}], at most kMaxLessonQuestions
};

//! "{code} {title}" when the model has both, else its title, else the catalogue name.
std::string course_label(const CourseModel& model, std::string_view course_name);
//! The context of a lesson on `topic` (already trimmed), for one assignment or none.
LessonContext lesson_context(const CourseModel& model, std::string_view course_name, std::string_view topic,
                             std::optional<std::int64_t> assignment_id);

// ---- Storing a reading ----------------------------------------------------------------

std::optional<std::string> syllabus_fingerprint(db::Connection& connection, std::int64_t course_id);
//! An assignment id with no row throws ("Query returned no rows").
std::optional<std::string> assignment_read_fingerprint(db::Connection& connection, std::int64_t assignment_id);
//! Replaces the course outline in one transaction, and clears the read fingerprint of the
//! course's assignments so that their assessment links are rebuilt by their next reading.
void store_course_reading(db::Connection& connection, std::int64_t course_id, const ReadCourse& reading,
                          std::string_view fingerprint);
void store_assignment_reading(db::Connection& connection, std::int64_t course_id, std::int64_t assignment_id,
                              const ReadAssignment& reading, std::string_view fingerprint);

// ---- Board doodles --------------------------------------------------------------------

//! The stored choice; none when there is no row or it does not read as a list of texts.
std::optional<std::vector<std::string>> stored_doodle_ids(db::Connection& connection, std::int64_t course_id);
void store_doodle_ids(db::Connection& connection, std::int64_t course_id, const std::vector<std::string>& ids);
//! The `course_doodles` command: the stored choice under the lock, or none.
Expected<std::optional<std::vector<std::string>>, AiError> course_doodle_ids(db::Database& database,
                                                                             std::int64_t course_id);
//! The topics a doodle request sends: each unit's title and then its concepts' names,
//! the first kMaxDoodleTopics of them.
std::vector<std::string> doodle_topics(const CourseModel& model);

// ---- Model-backed bodies --------------------------------------------------------------

//! Receives each `read-progress` payload of a course reading; called without any lock.
using ProgressSink = std::function<void(const ReadProgress&)>;

//! Reads the syllabus and every changed assignment into the course model.
asio::awaitable<Expected<CourseReadReport, AiError>> read_course(db::Database& database, AiProcess& ai,
                                                                 ProgressSink progress, std::int64_t course_id,
                                                                 bool force);
//! Writes and stores a lesson on `topic`.
asio::awaitable<Expected<GeneratedLesson, AiError>> generate_lesson(db::Database& database, AiProcess& ai,
                                                                    std::int64_t course_id, std::string topic,
                                                                    std::optional<std::int64_t> assignment_id);
//! The stored doodles of the course, or a choice from `library` made once and stored.
asio::awaitable<Expected<std::vector<std::string>, AiError>> pick_course_doodles(db::Database& database,
                                                                                 AiProcess& ai,
                                                                                 std::int64_t course_id,
                                                                                 std::vector<DoodleEntry> library);

// ---- Previews ---------------------------------------------------------------------------

//! Largest file a preview reads.
inline constexpr std::uint64_t kMaxPreviewBytes = 31'457'280;

//! A catalogued file as a preview needs it.
struct PreviewFile {
  std::string name;
  std::string ext;  //!< lower case, no dot
  std::string course_folder;
  std::string rel_path;
};

//! The raw bytes of a catalogued DOCX file for the page's preview, or the message for the
//! student. Reads the disk only; the caller holds no lock.
Expected<std::string, std::string> read_preview_bytes(const PreviewFile& file);

}  // namespace course
}  // namespace ardel
