#pragma once
// Assignment and course-model records. Part of "records/records.hpp".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/decode.hpp"
#include "records/json_text.hpp"

namespace ardel {

//! One file of a student's work folder as the work-file sync sees it.
struct WorkFileSummary {
  std::string rel_path;
  std::uint64_t lines = 0;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  bool is_new = false;
  bool unreviewed = false;
};
void to_json(OrderedJson& out, const WorkFileSummary& summary);
//! As a JSON value (sorted keys), for the director's context.
Json work_file_summary_value(const WorkFileSummary& summary);

//! One review note anchored to a line of a work file.
struct WorkNote {
  std::int64_t id = 0;
  std::string rel_path;
  std::int64_t line = 0;
  std::string line_text;
  std::string text;
  std::string kind;
  std::string status;
  std::int64_t created_at = 0;
};
void to_json(OrderedJson& out, const WorkNote& note);
//! As a JSON value (sorted keys), for a work check's object on the board.
Json work_note_value(const WorkNote& note);

//! One setup question of an assignment.
struct Question {
  std::string id;
  std::string text;
  std::string kind;
  std::vector<std::string> choices;
  bool required = false;

  friend bool operator==(const Question&, const Question&) = default;
};
void to_json(OrderedJson& out, const Question& question);
//! The stored `questions` text of a setup; the whole list or a failure.
Decoded<std::vector<Question>> setup_questions_from_text(std::string_view text);

//! One step of an assignment's plan.
struct Milestone {
  std::int64_t id = 0;
  std::int64_t position = 0;
  std::string title;
  std::string detail;
  std::string done_when;
  std::string kind;
  std::vector<std::string> concepts;
  std::string status;
  std::optional<std::int64_t> done_at;
};
void to_json(OrderedJson& out, const Milestone& milestone);

//! The setup of one assignment as the setup screens show it.
struct SetupState {
  std::int64_t assignment_id = 0;
  std::string status;
  std::vector<Question> questions;
  Json answers = Json::object();  // question id → stored answer value
  Json scope;                     // null when there is none or it does not parse
  std::vector<Milestone> milestones;
};
void to_json(OrderedJson& out, const SetupState& state);

//! The progress of one assignment in the course's assignment list.
struct SetupProgress {
  std::int64_t assignment_id = 0;
  std::string status;
  std::int64_t done = 0;
  std::int64_t total = 0;
  std::optional<std::string> current;
};
void to_json(OrderedJson& out, const SetupProgress& progress);

struct Concept {
  std::int64_t id = 0;
  std::string name;
};
void to_json(OrderedJson& out, const Concept& concept_row);

namespace records {
//! One unit of a course's syllabus with its concepts. In this module's namespace, since
//! `ardel::Unit` is the empty success value.
struct Unit {
  std::int64_t id = 0;
  std::string title;
  std::optional<std::string> starts;
  std::optional<std::string> ends;
  std::string summary;
  std::vector<Concept> concepts;
};
void to_json(OrderedJson& out, const Unit& unit);
}  // namespace records

//! One graded assessment of a course.
struct Assessment {
  std::int64_t id = 0;
  std::string title;
  std::string kind;
  std::optional<std::string> due;
  std::optional<std::string> weight;
  std::vector<std::string> unit_titles;
  std::optional<std::int64_t> assignment_id;
};
void to_json(OrderedJson& out, const Assessment& assessment);

//! One question the course reader found in an assignment's files.
struct ReadQuestion {
  std::string label;
  std::string text;
  std::vector<std::string> concepts;

  friend bool operator==(const ReadQuestion&, const ReadQuestion&) = default;
};
void to_json(OrderedJson& out, const ReadQuestion& question);
//! A reading's question, as a JSON value.
Decoded<ReadQuestion> read_question_from_json(const Json& value);
//! The stored `questions` text of an assignment; the whole list or a failure.
Decoded<std::vector<ReadQuestion>> read_questions_from_text(std::string_view text);
//! The text stored in an assignment's `questions` column.
std::string read_questions_to_text(const std::vector<ReadQuestion>& questions);

//! One assignment as the course model shows it.
struct CourseModelAssignment {
  std::int64_t id = 0;
  std::string name;
  std::string folder;
  std::optional<std::string> summary;
  std::vector<ReadQuestion> questions;
  std::optional<std::int64_t> assessment_id;
  std::optional<std::string> due;
  bool read = false;
};
void to_json(OrderedJson& out, const CourseModelAssignment& assignment);

//! The course as read from its syllabus.
struct CourseModel {
  std::optional<std::string> title;
  std::optional<std::string> code;
  std::optional<std::string> term;
  std::optional<std::int64_t> read_at;
  std::vector<records::Unit> units;
  std::vector<Assessment> assessments;
  std::vector<CourseModelAssignment> assignments;
};
void to_json(OrderedJson& out, const CourseModel& model);

//! One stored lesson.
struct Lesson {
  std::string id;
  std::string topic;
  std::string title;
  std::optional<std::int64_t> assignment_id;
  std::int64_t created_at = 0;
  Json lesson;  // the stored document; null when it does not parse
  std::vector<std::string> notes;
};
void to_json(OrderedJson& out, const Lesson& lesson);

// Lenient reading of stored columns: what does not parse as the expected shape reads as
// an empty list, an empty object or null, never as an error.

//! A stored list of texts (milestone concepts, assessment unit titles, lesson notes).
std::vector<std::string> stored_texts(std::string_view text);
//! A stored JSON object (setup answers); any other value reads as the empty object.
Json stored_object(std::string_view text);
//! A stored JSON value (lesson document, setup scope, session summary); null otherwise.
Json stored_value_or_null(std::string_view text);

}  // namespace ardel
