/*
 * Loads what the database holds about a course into one CourseModel. course_overview runs four
 * readers in turn, and each fills its own part of the model. They take no lock themselves, so the
 * caller keeps the connection for the whole load. A course id without rows gives an empty model
 * rather than an error, and callers that need to tell the difference look the course up first.
 */
#include "course/course.hpp"

namespace ardel::course {
namespace {

void read_meta(db::Connection& connection, std::int64_t course_id, CourseModel& model) {
  db::Statement meta =
      connection.prepare("SELECT title, code, term, read_at FROM course_meta WHERE course_id = ?1");
  meta.bind_all(course_id);
  if (!meta.step()) return;  // never read: the meta fields stay null
  model.title = meta.get<std::optional<std::string>>(0);
  model.code = meta.get<std::optional<std::string>>(1);
  model.term = meta.get<std::optional<std::string>>(2);
  model.read_at = meta.get<std::optional<std::int64_t>>(3);
}

// Works in two passes: all units are loaded in order, then each gets its concepts from a second
// query.
void read_units(db::Connection& connection, std::int64_t course_id, CourseModel& model) {
  // The get calls below go by column number, so a change to this list must be made there too.
  db::Statement units = connection.prepare(
      "SELECT id, title, starts, ends, summary FROM units WHERE course_id = ?1 ORDER BY position");
  units.bind_all(course_id);
  while (units.step()) {
    records::Unit unit;
    unit.id = units.get<std::int64_t>(0);
    unit.title = units.get<std::string>(1);
    unit.starts = units.get<std::optional<std::string>>(2);
    unit.ends = units.get<std::optional<std::string>>(3);
    unit.summary = units.get<std::string>(4);
    model.units.push_back(std::move(unit));
  }
  // Prepared once and run again for each unit.
  db::Statement concepts =
      connection.prepare("SELECT id, name FROM concepts WHERE unit_id = ?1 ORDER BY position");
  for (records::Unit& unit : model.units) {
    // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
    // comes before bind_all.
    concepts.reset();
    concepts.bind_all(unit.id);
    while (concepts.step())
      unit.concepts.push_back(Concept{concepts.get<std::int64_t>(0), concepts.get<std::string>(1)});
  }
}

void read_assessments(db::Connection& connection, std::int64_t course_id, CourseModel& model) {
  // Assessments without a due date sort as '9999', after one due '2025-03-01', because the dates
  // are compared as text. Equal dates keep the order of position. The inner query gives the id of
  // one linked assignment, or null when none is linked.
  db::Statement assessments = connection.prepare(
      "SELECT a.id, a.title, a.kind, a.due, a.weight, a.unit_titles,"
      " (SELECT s.id FROM assignments s WHERE s.assessment_id = a.id LIMIT 1)"
      " FROM assessments a WHERE a.course_id = ?1"
      " ORDER BY COALESCE(a.due, '9999'), a.position");
  assessments.bind_all(course_id);
  while (assessments.step()) {
    Assessment assessment;
    assessment.id = assessments.get<std::int64_t>(0);
    assessment.title = assessments.get<std::string>(1);
    assessment.kind = assessments.get<std::string>(2);
    assessment.due = assessments.get<std::optional<std::string>>(3);
    assessment.weight = assessments.get<std::optional<std::string>>(4);
    // Kept as titles, not unit ids; selected_units later compares them with the titles of the
    // units.
    assessment.unit_titles = stored_texts(assessments.get<std::string>(5));
    assessment.assignment_id = assessments.get<std::optional<std::int64_t>>(6);
    model.assessments.push_back(std::move(assessment));
  }
}

void read_assignments(db::Connection& connection, std::int64_t course_id, CourseModel& model) {
  // The assignment's own due date wins over that of its assessment: with none of its own and an
  // assessment due '2025-05-02', it shows that date. The LEFT JOIN keeps assignments that have no
  // assessment.
  db::Statement assignments = connection.prepare(
      "SELECT s.id, s.name, s.folder, s.summary, s.questions, s.assessment_id,"
      " COALESCE(s.due, a.due), s.read_fp IS NOT NULL"
      " FROM assignments s LEFT JOIN assessments a ON a.id = s.assessment_id"
      " WHERE s.course_id = ?1 ORDER BY s.folder");
  assignments.bind_all(course_id);
  while (assignments.step()) {
    CourseModelAssignment assignment;
    assignment.id = assignments.get<std::int64_t>(0);
    assignment.name = assignments.get<std::string>(1);
    assignment.folder = assignments.get<std::string>(2);
    assignment.summary = assignments.get<std::optional<std::string>>(3);
    auto questions = read_questions_from_text(assignments.get<std::string>(4));
    // Questions that do not decode leave the list empty, and the assignment is still loaded.
    if (questions) assignment.questions = std::move(questions).value();
    assignment.assessment_id = assignments.get<std::optional<std::int64_t>>(5);
    assignment.due = assignments.get<std::optional<std::string>>(6);
    // True as soon as read_fp holds a value, whatever that value is.
    assignment.read = assignments.get<bool>(7);
    model.assignments.push_back(std::move(assignment));
  }
}

}  // namespace

CourseModel course_overview(db::Connection& connection, std::int64_t course_id) {
  CourseModel model;
  read_meta(connection, course_id, model);
  read_units(connection, course_id, model);
  read_assessments(connection, course_id, model);
  read_assignments(connection, course_id, model);
  return model;
}

}  // namespace ardel::course
