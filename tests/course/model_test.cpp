// The course model view and the student's unit and assessment edits.

#include <gtest/gtest.h>

#include "course_fixture.hpp"

namespace ardel::course {
namespace {

using testing::CourseDbTest;

// Checks how course_overview assembles a course from its rows and how edits to units and
// assessments change them. Most tests seed rows through the fixture, apply one edit and read the
// outcome back, often through course_overview. The save functions and delete_assessment work on an
// open connection and return refusals as values. The commands edit_unit and edit_assessment take
// the database itself, so their tests call unlock first and do not use sql() afterwards.
std::vector<std::string> titles(const std::vector<Assessment>& assessments) {
  std::vector<std::string> out;
  out.reserve(assessments.size());
  for (const auto& assessment : assessments) out.push_back(assessment.title);
  return out;
}

class ModelViewTest : public CourseDbTest {};

TEST_F(ModelViewTest, UnreadAndUnknownCoursesGiveNullMetaAndEmptyLists) {
  const auto course = add_course("Calculus");
  // One id belongs to a course that was never read, the other to no course at all. Both give the
  // same empty view and no error, so this view cannot tell a caller whether a course exists.
  for (const std::int64_t id : {course, course + 100}) {
    const CourseModel model = course_overview(sql(), id);
    EXPECT_FALSE(model.title || model.code || model.term || model.read_at);
    EXPECT_TRUE(model.units.empty() && model.assessments.empty());
  }
  EXPECT_TRUE(course_overview(sql(), course + 100).assignments.empty());
}

TEST_F(ModelViewTest, AssessmentsComeEarliestDueFirstUndatedLast) {
  const auto course = add_course("Calculus");
  add_assessment(course, 0, "A", "2025-03-01");
  add_assessment(course, 1, "B");
  add_assessment(course, 2, "C", "2025-02-15");
  add_assessment(course, 3, "D", "2025-03-01T09:00");
  add_assessment(course, 4, "E");
  // A date sorts before the same date with a time, since it is a prefix of it, which puts A before
  // D. SQLite sorts nulls first by default, so placing undated rows last takes an explicit rule. B
  // and E then follow their positions.
  EXPECT_EQ(titles(course_overview(sql(), course).assessments),
            (std::vector<std::string>{"C", "A", "D", "B", "E"}));
}

TEST_F(ModelViewTest, UnitsCarryTheirConceptsInPositionOrder) {
  const auto course = add_course("Calculus");
  // The later unit and the later concept are inserted first, so reading in row id order would give
  // the wrong result.
  const auto second = add_unit(course, 1, "Derivatives");
  const auto first = add_unit(course, 0, "Limits");
  add_concept(second, 1, "product rule");
  add_concept(second, 0, "chain rule");
  add_concept(first, 0, "continuity");
  const CourseModel model = course_overview(sql(), course);
  ASSERT_EQ(model.units.size(), 2u);
  EXPECT_EQ(model.units[0].title, "Limits");
  ASSERT_EQ(model.units[1].concepts.size(), 2u);
  EXPECT_EQ(model.units[1].concepts[0].name, "chain rule");
  EXPECT_EQ(model.units[1].concepts[1].name, "product rule");
}

TEST_F(ModelViewTest, AssignmentsShowTheirOwnDueElseTheirAssessmentsAndTheirReadState) {
  const auto course = add_course("Calculus");
  const auto exam = add_assessment(course, 0, "Exam", "2025-05-01");
  // The folder names sort opposite to the order of insertion, which shows that the view orders by
  // folder.
  const auto own = add_assignment(course, "b-own");
  const auto borrowed = add_assignment(course, "a-borrowed");
  const auto other = add_assignment(add_course("Other"), "c-other");
  link(own, exam);
  link(borrowed, exam);
  // Only this assignment gets a due date, a read_fp and questions. Its sibling has none of them
  // and so shows the other side: a due date taken from the shared exam, not read, and no
  // questions.
  sql().execute(
      "UPDATE assignments SET due = '2025-04-01', read_fp = 'ffff', summary = 'Essay',"
      " questions = '[{\"label\":\"1\",\"text\":\"Why?\",\"concepts\":[]}]' WHERE id = ?1",
      own);
  // Text that cannot be parsed must empty this one list, without losing the assessment or the due
  // date that the sibling borrows from it.
  sql().execute("UPDATE assessments SET unit_titles = 'not json' WHERE id = ?1", exam);

  const CourseModel model = course_overview(sql(), course);
  ASSERT_EQ(model.assignments.size(), 2u);  // folder order, the other course's left out
  const auto& first = model.assignments[0];
  const auto& second = model.assignments[1];
  EXPECT_EQ(first.id, borrowed);
  EXPECT_EQ(first.due, "2025-05-01");
  EXPECT_FALSE(first.read);
  EXPECT_FALSE(first.summary);
  EXPECT_TRUE(first.questions.empty());
  EXPECT_EQ(second.due, "2025-04-01");
  EXPECT_TRUE(second.read);
  ASSERT_EQ(second.questions.size(), 1u);
  EXPECT_EQ(second.questions[0].text, "Why?");
  ASSERT_EQ(model.assessments.size(), 1u);
  EXPECT_TRUE(model.assessments[0].unit_titles.empty());
  // Two assignments link to the exam, but an assessment has room for one assignment_id. Which of
  // the two it names is left open; it must not be one that isn't linked.
  EXPECT_TRUE(model.assessments[0].assignment_id == own || model.assessments[0].assignment_id == borrowed);
  EXPECT_NE(model.assessments[0].assignment_id, other);
}

TEST_F(ModelViewTest, StoredQuestionsThatDoNotDecodeReadAsNone) {
  const auto course = add_course("Calculus");
  const auto assignment = add_assignment(course, "hw");
  // This is valid JSON of the wrong shape: the label is a number and the text is absent. The list
  // reads as empty instead of making the whole overview fail.
  sql().execute("UPDATE assignments SET questions = '[{\"label\":1}]' WHERE id = ?1", assignment);
  EXPECT_TRUE(course_overview(sql(), course).assignments.at(0).questions.empty());
}

class UnitEditTest : public CourseDbTest {
 protected:
  // Must stay above unit, whose initialiser uses it: members are initialised in the order they are
  // declared.
  std::int64_t course = add_course("Calculus");
  std::int64_t unit = add_unit(course, 0, "Old");

  // Reads the table directly and appends each position to its name, so one comparison covers
  // names, order and gaps.
  std::vector<std::string> concept_names() {
    std::vector<std::string> names;
    db::Statement rows = sql().prepare("SELECT name, position FROM concepts WHERE unit_id = ?1 ORDER BY position");
    rows.bind_all(unit);
    while (rows.step()) names.push_back(rows.get<std::string>(0) + "@" + std::to_string(rows.get<int>(1)));
    return names;
  }
};

TEST_F(UnitEditTest, StoresTrimmedTitleDatesAndConceptsWithoutGaps) {
  add_concept(unit, 0, "gone");
  // Blank names are dropped before positions are given out, so "Derivatives" gets 1 and not 3. Its
  // repeat is kept and gets 2. The list replaces what was stored, which removes "gone", and a
  // blank date becomes null.
  ASSERT_TRUE(save_unit_edit(
      sql(),
      UnitEdit{unit, "  Limits\t", "  ", " 2025-01-10 ", {" Limits ", "", "   ", "Derivatives", "Derivatives"}}));
  EXPECT_EQ(concept_names(), (std::vector<std::string>{"Limits@0", "Derivatives@1", "Derivatives@2"}));
  const records::Unit stored = course_overview(sql(), course).units.at(0);
  EXPECT_EQ(stored.title, "Limits");
  EXPECT_FALSE(stored.starts);
  EXPECT_EQ(stored.ends, "2025-01-10");
}

TEST_F(UnitEditTest, AnEmptyConceptListRemovesThemAll) {
  add_concept(unit, 0, "a");
  // An empty list means that the unit has no concepts, not that they should be left alone.
  ASSERT_TRUE(save_unit_edit(sql(), UnitEdit{unit, "Old", std::nullopt, std::nullopt, {}}));
  EXPECT_TRUE(concept_names().empty());
}

TEST_F(UnitEditTest, AnUnknownUnitIsNotFoundAndNothingChanges) {
  // The zero count shows that "x" was not stored for a unit that does not exist.
  const auto result = save_unit_edit(sql(), UnitEdit{unit + 1, "New", std::nullopt, std::nullopt, {"x"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), new_ai_error("not_found", "No such unit"));
  EXPECT_EQ(count("concepts"), 0);
}

TEST_F(UnitEditTest, AFailingConceptInsertRollsTheWholeEditBack) {
  add_concept(unit, 0, "kept");
  // The trigger lets "ok" in before it refuses "bad", so the edit fails halfway. The old title,
  // the old concept and the absence of "ok" together require the whole edit to share one
  // transaction.
  sql().execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON concepts WHEN NEW.name = 'bad'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // A database failure leaves the save function as an exception, unlike a refusal, which comes
  // back in the result.
  EXPECT_THROW(save_unit_edit(sql(), UnitEdit{unit, "New", std::nullopt, std::nullopt, {"ok", "bad"}}), db::Error);
  EXPECT_EQ(course_overview(sql(), course).units.at(0).title, "Old");
  EXPECT_EQ(concept_names(), std::vector<std::string>{"kept@0"});
}

TEST_F(UnitEditTest, TheCommandRefusesABlankTitleAndChangesNothing) {
  unlock();
  // The title ends in U+3000, the ideographic space. Trimming ASCII whitespace alone would leave
  // it there and accept the title as a name.
  const auto result = edit_unit(database, UnitEdit{unit, " \t\u3000", std::nullopt, std::nullopt, {}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), new_ai_error("bad_request", "Give the unit a name."));
  EXPECT_EQ(course_overview(*database.lock(), course).units.at(0).title, "Old");
}

class AssessmentEditTest : public CourseDbTest {
 protected:
  std::int64_t course = add_course("Calculus");

  // Without an id the edit creates an assessment; with one it changes that row. The padded kind
  // and date and the blank weight show which fields are trimmed and which blank becomes null.
  AssessmentEdit edit(std::optional<std::int64_t> id, std::string title = "Exam") {
    return AssessmentEdit{id, course, std::move(title), " exam ", " 2025-06-01 ", "  ", std::nullopt};
  }
  std::int64_t position_of(std::int64_t id) {
    return sql().query_value<std::int64_t>("SELECT position FROM assessments WHERE id = ?1", id);
  }
};

TEST_F(AssessmentEditTest, NewAssessmentsGoOnePastTheHighestPosition) {
  const auto first = save_assessment_edit(sql(), edit(std::nullopt));
  ASSERT_TRUE(first);
  EXPECT_EQ(position_of(*first), 0);
  // Moving the first row to 7 separates two rules that would otherwise agree: counting rows would
  // give the next one 1, while going past the highest gives 8. In an empty course there is no
  // highest, and numbering starts at 0.
  sql().execute("UPDATE assessments SET position = 7 WHERE id = ?1", *first);
  const auto second = save_assessment_edit(sql(), edit(std::nullopt));
  ASSERT_TRUE(second);
  EXPECT_EQ(position_of(*second), 8);
  const Assessment stored = course_overview(sql(), course).assessments.at(0);
  EXPECT_EQ(stored.kind, " exam ");  // kind is stored unchanged
  EXPECT_EQ(stored.due, "2025-06-01");
  EXPECT_FALSE(stored.weight);
}

TEST_F(AssessmentEditTest, NamingAnAssignmentMakesItTheOnlyLinkAndNullKeepsLinks) {
  const auto exam = add_assessment(course, 0, "Exam");
  const auto three = add_assignment(course, "three");
  const auto five = add_assignment(course, "five");
  const auto seven = add_assignment(course, "seven");
  link(three, exam);
  link(five, exam);

  // The edit names no assignment, so a plain change of title must leave both existing links in
  // place.
  ASSERT_TRUE(save_assessment_edit(sql(), edit(exam, "Final")));
  EXPECT_EQ(link_of(three), exam);
  EXPECT_EQ(link_of(five), exam);

  // Naming seven moves the link: three and five are released in the same edit, and the id returned
  // is still that of the edited exam.
  AssessmentEdit linking = edit(exam, "Final");
  linking.assignment_id = seven;
  ASSERT_EQ(save_assessment_edit(sql(), linking).value(), exam);
  EXPECT_FALSE(link_of(three));
  EXPECT_FALSE(link_of(five));
  EXPECT_EQ(link_of(seven), exam);
}

TEST_F(AssessmentEditTest, EditsNamingNothingAreRefusedBeforeAnyWrite) {
  const auto exam = add_assessment(course, 0, "Exam");
  const auto mine = add_assignment(course, "mine");
  const auto foreign = add_assignment(add_course("Other"), "theirs");
  link(mine, exam);

  struct Case {
    const char* name;
    AssessmentEdit edit;
    const char* message;
  };
  AssessmentEdit unknown_course = edit(std::nullopt);
  unknown_course.course_id = course + 50;
  AssessmentEdit foreign_link = edit(exam, "Changed");
  // This assignment exists, but in another course. It gets the same message as an unknown one, so
  // looking it up by id alone is not enough.
  foreign_link.assignment_id = foreign;
  AssessmentEdit missing_link = edit(exam, "Changed");
  missing_link.assignment_id = foreign + 50;
  const Case cases[] = {
      {"unknown assessment", edit(exam + 9, "Changed"), "No such assessment"},
      {"unknown course", unknown_course, "No such course"},
      {"assignment of another course", foreign_link, "No such assignment"},
      {"unknown assignment", missing_link, "No such assignment"},
  };
  // The cases share one database, so a write left behind by one case would also show in the checks
  // of the next. Title, row count and link together cover each table an edit may touch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = save_assessment_edit(sql(), c.edit);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), new_ai_error("not_found", c.message));
    EXPECT_EQ(count("assessments"), 1);
    EXPECT_EQ(course_overview(sql(), course).assessments.at(0).title, "Exam");
    EXPECT_EQ(link_of(mine), exam);
  }
}

TEST_F(AssessmentEditTest, TheCommandRefusesABlankTitle) {
  unlock();
  const auto result = edit_assessment(database, edit(std::nullopt, "  "));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), new_ai_error("bad_request", "Give it a name."));
}

TEST_F(AssessmentEditTest, DeletingUnlinksItsAssignmentsAndAnUnknownIdIsNotFound) {
  const auto exam = add_assessment(course, 0, "Exam");
  const auto assignment = add_assignment(course, "hw");
  link(assignment, exam);
  // The assignment outlives the assessment, and its link must become null so that it does not
  // point at a deleted row. Deleting the same id again is reported, not silently accepted.
  ASSERT_TRUE(delete_assessment(sql(), exam));
  EXPECT_FALSE(link_of(assignment));
  const auto again = delete_assessment(sql(), exam);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), new_ai_error("not_found", "No such assessment"));
}

TEST_F(AssessmentEditTest, DatabaseFailuresOfTheCommandsBecomeServerErrors) {
  // Installed while sql() is still in use, before unlock. The command catches the database error
  // and passes its text on unchanged as a "server" error, where the save functions would let it
  // escape.
  sql().execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON assessments BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");
  unlock();
  const auto result = edit_assessment(database, edit(std::nullopt));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), new_ai_error("server", "disk says no"));
}

}  // namespace
}  // namespace ardel::course
