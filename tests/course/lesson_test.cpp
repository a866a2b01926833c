// Lesson storage and the context a lesson request carries.

#include <set>

#include <gtest/gtest.h>

#include "course_fixture.hpp"

namespace ardel::course {
namespace {

using testing::CourseDbTest;

// Checks lesson rows written by insert_lesson and read back by load_lesson and recent_lessons, and
// then the functions that derive a lesson request's context from a CourseModel. The storage tests
// use a database fixture whose course row is made afresh for each test. The context tests need no
// database: they build models in memory, many of them from the same two units. Where a result is
// ordered or capped, the input is larger than the cap, so both the cut and the order at its edge
// can be checked.
class LessonStoreTest : public CourseDbTest {
 protected:
  std::int64_t course = add_course("Calculus");

  NewLesson lesson(std::string id, Json document) {
    return NewLesson{std::move(id), course, std::nullopt, "limits", std::move(document), {"a note"}};
  }
};

TEST_F(LessonStoreTest, TheRowAndTheDocumentCarryTheSystemsId) {
  // The document brings its own id, "other", which must be overwritten by the row's id while its
  // remaining keys stay as they were. Otherwise a reader holding only the document would look up
  // the wrong lesson.
  insert_lesson(sql(), lesson("l42", Json{{"id", "other"}, {"title", "Limits"}, {"body", 1}}));
  const auto stored = load_lesson(sql(), "l42");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->title, "Limits");
  EXPECT_EQ(stored->lesson, (Json{{"id", "l42"}, {"title", "Limits"}, {"body", 1}}));
  EXPECT_EQ(stored->notes, std::vector<std::string>{"a note"});
  EXPECT_EQ(stored->topic, "limits");
  EXPECT_FALSE(load_lesson(sql(), "other"));
}

TEST_F(LessonStoreTest, DocumentsWithoutATextTitleAreCalledLesson) {
  // Null, an object whose title is a number, and an array: the title may only be taken after
  // checking that the document is an object and that its title is text.
  const Json documents[] = {nullptr, Json{{"title", 3}}, Json::array({1, 2})};
  int n = 0;
  for (const Json& document : documents) {
    const std::string id = "l" + std::to_string(n++);
    insert_lesson(sql(), lesson(id, document));
    const auto stored = load_lesson(sql(), id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->title, "Lesson");
  }
  // Assigning a key to a null Json value turns it into an object, so the id must not be written
  // into a null document.
  EXPECT_TRUE(load_lesson(sql(), "l0")->lesson.is_null());
}

TEST_F(LessonStoreTest, StoredTextsThatDoNotParseReadAsNullAndEmpty) {
  // Raw SQL is needed here because insert_lesson takes a parsed document. The first text is broken
  // JSON; the second parses but holds numbers instead of strings. Both degrade separately and the
  // row is still found.
  sql().execute(
      "INSERT INTO lessons (id, course_id, topic, title, json, notes)"
      " VALUES ('x', ?1, 't', 'T', '{broken', '[1, 2]')",
      course);
  const auto stored = load_lesson(sql(), "x");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->lesson.is_null());
  EXPECT_TRUE(stored->notes.empty());
}

TEST_F(LessonStoreTest, ListsTheFiftyNewestNewestInsertedFirstWithinASecond) {
  for (int i = 0; i < 60; ++i) {
    NewLesson each = lesson("l" + std::to_string(i), Json::object());
    insert_lesson(sql(), each);
  }
  // Fixed times make the order predictable: l1 and l0 lead with 1000, the later insert first. The
  // 48 places left go to the rows at 500, from l59 down to l12.
  sql().execute("UPDATE lessons SET created_at = 1000 WHERE id IN ('l0', 'l1')");
  sql().execute("UPDATE lessons SET created_at = 500 WHERE id NOT IN ('l0', 'l1')");
  // Inserted after the updates, which have no course filter and would have changed its time too.
  // It must not take one of the fifty places.
  insert_lesson(sql(), NewLesson{"elsewhere", add_course("Other"), 3, "x", Json::object(), {}});
  const auto listed = recent_lessons(sql(), course);
  ASSERT_EQ(listed.size(), 50u);
  EXPECT_EQ(listed[0].id, "l1");
  EXPECT_EQ(listed[1].id, "l0");
  EXPECT_EQ(listed[2].id, "l59");
  EXPECT_EQ(listed[49].id, "l12");
}

TEST(LessonIdTest, IdsAreUniqueEvenWithinOneMillisecond) {
  std::set<std::string> ids;
  // A tight loop asks for ids far faster than a millisecond clock can tell them apart. The set
  // drops duplicates, so its final size counts the distinct ids.
  for (int i = 0; i < 1000; ++i) {
    const std::string id = next_lesson_id();
    ASSERT_EQ(id[0], 'l');
    ASSERT_NE(id[1], '0');
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

// ---- The lesson request's context -------------------------------------------------------

records::Unit unit(std::int64_t id, std::string title, std::vector<std::string> concepts) {
  // Every concept gets id 0, so the context functions can tell concepts apart by name only.
  records::Unit out{id, std::move(title), std::nullopt, std::nullopt, "", {}};
  for (auto& name : concepts) out.concepts.push_back(Concept{0, std::move(name)});
  return out;
}

CourseModel calculus() {
  CourseModel model;
  model.units = {unit(1, "Limits", {"continuity"}), unit(2, "Derivatives", {"chain rule", "product rule"})};
  return model;
}

TEST(LessonContextTest, TheCourseLabelNeedsATitle) {
  struct Case {
    std::optional<std::string> code, title;
    const char* label;
  };
  // The code is just a prefix to the title. A code without a title is dropped in favour of the
  // fallback name, as the third case shows.
  const Case cases[] = {{"MATH 101", "Calculus", "MATH 101 Calculus"},
                        {std::nullopt, "Calculus", "Calculus"},
                        {"MATH 101", std::nullopt, "calc folder"},
                        {std::nullopt, std::nullopt, "calc folder"}};
  for (const Case& c : cases) {
    CourseModel model;
    model.code = c.code;
    model.title = c.title;
    EXPECT_EQ(course_label(model, "calc folder"), c.label);
  }
}

TEST(LessonContextTest, UnitsAreChosenByTopic) {
  CourseModel with_empty = calculus();
  with_empty.units.push_back(unit(3, "", {""}));
  CourseModel etude;
  etude.units.push_back(unit(1, "\u00e9tude", {}));
  struct Case {
    const char* topic;
    CourseModel model;
    const char* context;
  };
  // Matching ignores case, even for accented letters, and works both ways: a topic may contain a
  // concept ("the chain rule in practice") or be contained in one ("rule"). Without a match, all
  // unit titles are listed; without units, the context is empty.
  const Case cases[] = {
      {"Derivatives", calculus(), "Unit: Derivatives \u2014 chain rule, product rule"},
      {"the chain rule in practice", calculus(), "Unit: Derivatives \u2014 chain rule, product rule"},
      {"LIMITS and more", calculus(), "Unit: Limits \u2014 continuity"},
      {"rule", calculus(), "Unit: Derivatives \u2014 chain rule, product rule"},
      {"Integrals", calculus(), "Units in this course: Limits, Derivatives."},
      {"Integrals", with_empty, "Units in this course: Limits, Derivatives, ."},
      {"Integrals", CourseModel{}, ""},
      {"\u00c9TUDE", etude, "Unit: \u00e9tude \u2014 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    EXPECT_EQ(lesson_context(c.model, "calc", c.topic, std::nullopt).context, c.context);
  }
}

TEST(LessonContextTest, AnAssignmentsAssessmentChoosesTheUnits) {
  CourseModel model = calculus();
  model.units.push_back(unit(3, "Integrals", {}));
  model.assessments = {Assessment{10, "Exam", "exam", {}, {}, {"Integrals", "Limits"}, {}},
                       Assessment{11, "Quiz", "quiz", {}, {}, {"Nothing here"}, {}}};
  model.assignments = {CourseModelAssignment{5, "Essay", "essay", {}, {}, 10, {}, true},
                       CourseModelAssignment{6, "Quiz", "quiz", {}, {}, 11, {}, true}};
  // The topic alone would pick Derivatives, but assignment 5 leads to assessment 10, whose units
  // win. They appear in course order, not in the order the assessment names them.
  EXPECT_EQ(lesson_context(model, "calc", "Derivatives", 5).context,
            "Unit: Limits \u2014 continuity. Unit: Integrals \u2014 ");
  // Assessment 11 names a unit the course lacks. The result is the list of all units, not a return
  // to matching by topic.
  EXPECT_EQ(lesson_context(model, "calc", "Derivatives", 6).context,
            "Units in this course: Limits, Derivatives, Integrals.");
}

TEST(LessonContextTest, QuestionsComeFromTheAssignmentElseFromAllUpToForty) {
  CourseModel model;
  for (std::int64_t a = 0; a < 3; ++a) {
    CourseModelAssignment assignment{a, "A" + std::to_string(a), "f", {}, {}, {}, {}, true};
    for (int q = 0; q < 15; ++q) assignment.questions.push_back(ReadQuestion{std::to_string(q), "text", {}});
    model.assignments.push_back(assignment);
  }
  // Assignment 99 does not exist, so all 45 questions are candidates and 40 are kept. Index 39 is
  // 15 + 15 + 9, the question labelled 9 of A2.
  const LessonContext all = lesson_context(model, "c", "t", 99);
  ASSERT_EQ(all.questions.size(), 40u);
  EXPECT_EQ(all.questions[0], (Json{{"label", "A0 0"}, {"text", "text"}}));
  EXPECT_EQ(all.questions[39]["label"], "A2 9");
  const LessonContext one = lesson_context(model, "c", "t", 1);
  ASSERT_EQ(one.questions.size(), 15u);
  EXPECT_EQ(one.questions[14]["label"], "A1 14");
  EXPECT_TRUE(lesson_context(CourseModel{}, "c", "t", std::nullopt).questions.empty());
}

TEST(DoodleTopicsTest, UnitTitlesAndConceptsUpToForty) {
  CourseModel model;
  for (int u = 0; u < 10; ++u) model.units.push_back(unit(u, "U" + std::to_string(u), {"a", "b", "c", "d", "e"}));
  const auto topics = doodle_topics(model);
  // Each unit gives six topics, its title and then five concepts, so index 36 is the title of U6
  // and the cut falls inside that unit. Repeated concept names are kept; without repeats only 15
  // topics would remain.
  ASSERT_EQ(topics.size(), 40u);
  EXPECT_EQ(topics[36], "U6");
  EXPECT_EQ(topics[39], "c");
}

}  // namespace
}  // namespace ardel::course
