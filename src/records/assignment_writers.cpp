// Writers of the assignment and course-model records, keys in declared order.

#include "records/record_object.hpp"
#include "records/records.hpp"

namespace ardel {

// The order of the assignments is the order of the keys in the output. As in the other writers
// here, the number given to record_object matches the keys written, so a new field changes both.
void to_json(OrderedJson& out, const WorkFileSummary& summary) {
  out = records::record_object(6);
  out["relPath"] = summary.rel_path;
  out["lines"] = summary.lines;
  out["added"] = summary.added;
  out["removed"] = summary.removed;
  out["isNew"] = summary.is_new;
  out["unreviewed"] = summary.unreviewed;
}

// Goes through the writer above, then into Json, which sorts the keys: added, isNew and lines come
// first instead of relPath, lines and added.
Json work_file_summary_value(const WorkFileSummary& summary) { return Json(OrderedJson(summary)); }

void to_json(OrderedJson& out, const WorkNote& note) {
  out = records::record_object(8);
  out["id"] = note.id;
  out["relPath"] = note.rel_path;
  out["line"] = note.line;
  out["lineText"] = note.line_text;
  out["text"] = note.text;
  out["kind"] = note.kind;
  out["status"] = note.status;
  out["createdAt"] = note.created_at;
}

// Sorted the same way, so createdAt moves from last place to first.
Json work_note_value(const WorkNote& note) { return Json(OrderedJson(note)); }

void to_json(OrderedJson& out, const Question& question) {
  out = records::record_object(5);
  out["id"] = question.id;
  out["text"] = question.text;
  out["kind"] = question.kind;
  out["choices"] = question.choices;
  out["required"] = question.required;
}

void to_json(OrderedJson& out, const Milestone& milestone) {
  out = records::record_object(9);
  out["id"] = milestone.id;
  out["position"] = milestone.position;
  out["title"] = milestone.title;
  out["detail"] = milestone.detail;
  out["doneWhen"] = milestone.done_when;
  out["kind"] = milestone.kind;
  out["concepts"] = milestone.concepts;
  out["status"] = milestone.status;
  // The key is written for an unfinished milestone too, so an object has nine keys whatever its
  // status.
  out["doneAt"] = json_or_null(milestone.done_at);
}

void to_json(OrderedJson& out, const SetupState& state) {
  out = records::record_object(6);
  out["assignmentId"] = state.assignment_id;
  out["status"] = state.status;
  // Lists of records are converted element by element through the to_json overload of their type,
  // here the one for Question.
  out["questions"] = state.questions;
  out["answers"] = state.answers;
  // Already a Json value, so a missing scope is written as null without json_or_null. Objects
  // inside answers and scope keep Json's sorted keys, not the declared order used around them.
  out["scope"] = state.scope;
  out["milestones"] = state.milestones;
}

void to_json(OrderedJson& out, const SetupProgress& progress) {
  out = records::record_object(5);
  out["assignmentId"] = progress.assignment_id;
  out["status"] = progress.status;
  // Both counts are copied as given; whoever fills the record does the counting.
  out["done"] = progress.done;
  out["total"] = progress.total;
  out["current"] = json_or_null(progress.current);
}

void to_json(OrderedJson& out, const Concept& concept_row) {
  out = records::record_object(2);
  out["id"] = concept_row.id;
  out["name"] = concept_row.name;
}

// After the qualified name, `Unit` is looked up in records first, so it means the syllabus unit
// and not ardel::Unit. The overload has to live in that namespace for the conversion of a model's
// units to find it by argument type.
void records::to_json(OrderedJson& out, const Unit& unit) {
  out = records::record_object(6);
  out["id"] = unit.id;
  out["title"] = unit.title;
  out["starts"] = json_or_null(unit.starts);
  out["ends"] = json_or_null(unit.ends);
  out["summary"] = unit.summary;
  out["concepts"] = unit.concepts;
}

void to_json(OrderedJson& out, const Assessment& assessment) {
  out = records::record_object(7);
  out["id"] = assessment.id;
  out["title"] = assessment.title;
  out["kind"] = assessment.kind;
  out["due"] = json_or_null(assessment.due);
  out["weight"] = json_or_null(assessment.weight);
  out["unitTitles"] = assessment.unit_titles;
  out["assignmentId"] = json_or_null(assessment.assignment_id);
}

// Serves both the course model and the text stored by read_questions_to_text, so renaming a key
// here changes the stored format as well.
void to_json(OrderedJson& out, const ReadQuestion& question) {
  out = records::record_object(3);
  out["label"] = question.label;
  out["text"] = question.text;
  out["concepts"] = question.concepts;
}

// An empty list gives the text [], not an empty string.
std::string read_questions_to_text(const std::vector<ReadQuestion>& questions) {
  return to_json_text(OrderedJson(questions));
}

void to_json(OrderedJson& out, const CourseModelAssignment& assignment) {
  out = records::record_object(8);
  out["id"] = assignment.id;
  out["name"] = assignment.name;
  out["folder"] = assignment.folder;
  out["summary"] = json_or_null(assignment.summary);
  out["questions"] = assignment.questions;
  out["assessmentId"] = json_or_null(assignment.assessment_id);
  out["due"] = json_or_null(assignment.due);
  out["read"] = assignment.read;
}

// Converts the whole tree in one call, since units, assessments and assignments each go through
// their own writers. A model with nothing in it still has all seven keys, the three lists as empty
// arrays.
void to_json(OrderedJson& out, const CourseModel& model) {
  out = records::record_object(7);
  out["title"] = json_or_null(model.title);
  out["code"] = json_or_null(model.code);
  out["term"] = json_or_null(model.term);
  out["readAt"] = json_or_null(model.read_at);
  out["units"] = model.units;
  out["assessments"] = model.assessments;
  out["assignments"] = model.assignments;
}

void to_json(OrderedJson& out, const Lesson& lesson) {
  out = records::record_object(7);
  out["id"] = lesson.id;
  out["topic"] = lesson.topic;
  out["title"] = lesson.title;
  out["assignmentId"] = json_or_null(lesson.assignment_id);
  out["createdAt"] = lesson.created_at;
  // A document that did not parse is held as null and written so; one that did comes out with
  // sorted keys.
  out["lesson"] = lesson.lesson;
  out["notes"] = lesson.notes;
}

}  // namespace ardel
