/*
 * Writes what a reading found about a course or an assignment to the database, along with the
 * fingerprint the caller passes in, and reads those fingerprints back. A course reading replaces
 * the course's units and assessments and clears the fingerprints of its assignments. Assignment
 * readings therefore belong after it: they look up their assessment by title among the rows it
 * inserted.
 */
#include "course/course.hpp"

namespace ardel::course {
namespace {

std::string texts_json(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(text);
  return to_json_text(list);
}

}  // namespace

// None stands for two cases: the course has no course_meta row yet, or its row holds a NULL
// fingerprint.
std::optional<std::string> syllabus_fingerprint(db::Connection& connection, std::int64_t course_id) {
  db::Statement row = connection.prepare("SELECT syllabus_fp FROM course_meta WHERE course_id = ?1");
  row.bind_all(course_id);
  if (!row.step()) return std::nullopt;
  return row.get<std::optional<std::string>>(0);
}

std::optional<std::string> assignment_read_fingerprint(db::Connection& connection, std::int64_t assignment_id) {
  return connection.query_value<std::optional<std::string>>("SELECT read_fp FROM assignments WHERE id = ?1",
                                                            assignment_id);
}

void store_course_reading(db::Connection& connection, std::int64_t course_id, const ReadCourse& reading,
                          std::string_view fingerprint) {
  // The old rows are deleted before the new ones go in, so both belong to one transaction: the
  // commit comes only after the last assessment is stored.
  db::Transaction transaction(connection);
  connection.execute("DELETE FROM units WHERE course_id = ?1", course_id);
  connection.execute("DELETE FROM assessments WHERE course_id = ?1", course_id);
  // The conflict branch updates the row in place, so course_meta columns not named here keep their
  // values.
  connection.execute(
      "INSERT INTO course_meta (course_id, title, code, term, read_at, syllabus_fp)"
      " VALUES (?1, ?2, ?3, ?4, unixepoch(), ?5)"
      " ON CONFLICT (course_id) DO UPDATE SET title = excluded.title, code = excluded.code,"
      " term = excluded.term, read_at = excluded.read_at, syllabus_fp = excluded.syllabus_fp",
      course_id, reading.title, reading.code, reading.term, fingerprint);
  // The assessments the assignments were linked to are gone: read every assignment again.
  connection.execute("UPDATE assignments SET read_fp = NULL WHERE course_id = ?1", course_id);

  db::Statement unit = connection.prepare(
      "INSERT INTO units (course_id, position, title, starts, ends, summary)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  db::Statement concept_row =
      connection.prepare("INSERT INTO concepts (unit_id, position, name) VALUES (?1, ?2, ?3)");
  std::int64_t unit_position = 0;
  for (const ReadUnit& read_unit : reading.units) {
    unit.run(course_id, unit_position++, read_unit.title, read_unit.starts, read_unit.ends, read_unit.summary);
    // This must be read before the concepts are inserted, since each of those inserts moves the
    // last rowid on.
    const std::int64_t unit_id = connection.last_insert_rowid();
    // Concept positions start again in each unit: units with two and one concepts store 0, 1 and
    // then 0.
    std::int64_t concept_position = 0;
    for (const std::string& name : read_unit.concepts) concept_row.run(unit_id, concept_position++, name);
  }

  db::Statement assessment = connection.prepare(
      "INSERT INTO assessments (course_id, position, title, kind, due, weight, unit_titles)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  std::int64_t assessment_position = 0;
  for (const ReadAssessment& read_assessment : reading.assessments) {
    assessment.run(course_id, assessment_position++, read_assessment.title, read_assessment.kind,
                   read_assessment.due, read_assessment.weight, texts_json(read_assessment.units));
  }
  transaction.commit();
}

void store_assignment_reading(db::Connection& connection, std::int64_t course_id, std::int64_t assignment_id,
                              const ReadAssignment& reading, std::string_view fingerprint) {
  // Stays none when the reading names no assessment or names a title the course doesn't have.
  std::optional<std::int64_t> assessment_id;
  if (reading.matches) {
    // Without an ORDER BY, no particular row is promised when two assessments share the title.
    db::Statement lookup = connection.prepare("SELECT id FROM assessments WHERE course_id = ?1 AND title = ?2");
    lookup.bind_all(course_id, *reading.matches);
    if (lookup.step()) assessment_id = lookup.get<std::int64_t>(0);
  }
  // COALESCE keeps the stored link when no assessment was found: a link to 7 stays 7, while a
  // match with id 9 replaces it. The other columns are overwritten with whatever this reading
  // holds.
  connection.execute(
      "UPDATE assignments SET summary = ?1, questions = ?2, due = ?3,"
      " assessment_id = COALESCE(?4, assessment_id), read_fp = ?5 WHERE id = ?6",
      reading.summary, read_questions_to_text(reading.questions), reading.due, assessment_id, fingerprint,
      assignment_id);
}

}  // namespace ardel::course
