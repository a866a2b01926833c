// Storing syllabus and assignment readings, the fingerprints, and the stored doodles.

#include <gtest/gtest.h>

#include "course_fixture.hpp"

namespace ardel::course {
namespace {

using testing::CourseDbTest;

// Each unit gets a fixed start date, a summary of "about " plus its title, and two concepts
// numbered after it. Each assessment names units "A" and "B" whether or not unit_titles holds
// them. So syllabus({"C"}, {"Quiz"}) has a unit with concepts "C 1" and "C 2", and a quiz that
// still points at A and B.
ReadCourse syllabus(const std::vector<std::string>& unit_titles,
                    const std::vector<std::string>& assessment_titles) {
  ReadCourse reading{"Calculus", "MATH 101", std::nullopt, {}, {}};
  for (auto& title : unit_titles)
    reading.units.push_back(
        ReadUnit{title, "2025-01-01", std::nullopt, "about " + title, {title + " 1", title + " 2"}});
  for (auto& title : assessment_titles)
    reading.assessments.push_back(ReadAssessment{title, "exam", std::nullopt, "20%", {"A", "B"}});
  return reading;
}

class ReadingStoreTest : public CourseDbTest {
 protected:
  // Member initialisers run after the base class is constructed and in the order written, so
  // course must stay above essay, which needs its id.
  std::int64_t course = add_course("Calculus");
  std::int64_t essay = add_assignment(course, "essay");
};

TEST_F(ReadingStoreTest, ASyllabusReadingReplacesTheOutlineWhole) {
  store_course_reading(sql(), course, syllabus({"A", "B"}, {"Mid", "Final"}), "00000000000000aa");
  store_course_reading(sql(), course, syllabus({"C"}, {"Quiz"}), "00000000000000bb");
  const CourseModel model = course_overview(sql(), course);
  EXPECT_EQ(model.title, "Calculus");
  EXPECT_EQ(model.code, "MATH 101");
  EXPECT_FALSE(model.term);
  EXPECT_TRUE(model.read_at);
  ASSERT_EQ(model.units.size(), 1u);
  EXPECT_EQ(model.units[0].summary, "about C");
  EXPECT_EQ(model.units[0].starts, "2025-01-01");
  ASSERT_EQ(model.units[0].concepts.size(), 2u);
  EXPECT_EQ(model.units[0].concepts[1].name, "C 2");
  // Units A and B brought four concepts of their own. A total of two shows that these went away
  // with their units.
  EXPECT_EQ(count("concepts"), 2);
  ASSERT_EQ(model.assessments.size(), 1u);
  // The second reading has no unit A or B, yet the titles come back as they were read: they are
  // not checked against the stored units.
  EXPECT_EQ(model.assessments[0].unit_titles, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(model.assessments[0].weight, "20%");
  EXPECT_EQ(syllabus_fingerprint(sql(), course), "00000000000000bb");
}

TEST_F(ReadingStoreTest, AnEmptyReadingEmptiesTheOutlineButRecordsTheReading) {
  store_course_reading(sql(), course, syllabus({"A"}, {"Mid"}), "1");
  // The empty braces give no code, which must clear the "MATH 101" of the first reading instead of
  // leaving it in place.
  store_course_reading(sql(), course, ReadCourse{"Only a title", {}, {}, {}, {}}, "2");
  const CourseModel model = course_overview(sql(), course);
  EXPECT_EQ(model.title, "Only a title");
  EXPECT_FALSE(model.code);
  EXPECT_TRUE(model.units.empty() && model.assessments.empty());
  EXPECT_EQ(syllabus_fingerprint(sql(), course), "2");
}

TEST_F(ReadingStoreTest, ANewSyllabusClearsLinksAndAssignmentFingerprints) {
  store_course_reading(sql(), course, syllabus({"A"}, {"Mid"}), "1");
  const auto other = add_assignment(add_course("Other"), "other");
  // Without a WHERE this marks the assignments of both courses. The next store overwrites the mark
  // on essay with "e1", so "kept" remains on the other course's assignment alone and shows how far
  // the clearing reaches.
  sql().execute("UPDATE assignments SET read_fp = 'kept'");
  store_assignment_reading(sql(), course, essay, ReadAssignment{"t", "s", std::nullopt, "Mid", {}}, "e1");
  // If the link were missing here, the check after the second syllabus would pass without proving
  // anything.
  ASSERT_TRUE(link_of(essay));
  // The titles are the same as before, but the link is dropped all the same: a new syllabus does
  // not carry links over by title.
  store_course_reading(sql(), course, syllabus({"A"}, {"Mid"}), "2");
  EXPECT_FALSE(link_of(essay));
  EXPECT_FALSE(assignment_read_fingerprint(sql(), essay));
  EXPECT_EQ(assignment_read_fingerprint(sql(), other), "kept");
}

TEST_F(ReadingStoreTest, AFailureMidwayLeavesTheCourseAsItWas) {
  store_course_reading(sql(), course, syllabus({"A"}, {"Mid"}), "1");
  store_assignment_reading(sql(), course, essay, ReadAssignment{"t", "s", std::nullopt, "Mid", {}}, "e1");
  // RAISE(ABORT) undoes just the failing statement. What the store had already deleted or inserted
  // by then comes back only if the store rolls back its own transaction.
  sql().execute_batch(
      "CREATE TRIGGER refuse BEFORE INSERT ON units WHEN NEW.position = 2"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  EXPECT_THROW(store_course_reading(sql(), course, syllabus({"X", "Y", "Z"}, {}), "2"), db::Error);
  const CourseModel model = course_overview(sql(), course);
  ASSERT_EQ(model.units.size(), 1u);
  EXPECT_EQ(model.units[0].title, "A");
  EXPECT_EQ(model.assessments.size(), 1u);
  EXPECT_EQ(syllabus_fingerprint(sql(), course), "1");
  EXPECT_TRUE(link_of(essay));
  EXPECT_EQ(assignment_read_fingerprint(sql(), essay), "e1");
  // A transaction left open by the failed store would show here as autocommit being off.
  EXPECT_TRUE(sql().autocommit());
}

TEST_F(ReadingStoreTest, AnAssignmentLinksOnlyToAnExactTitleElseKeepsItsLink) {
  store_course_reading(sql(), course, syllabus({}, {"Essay", "Essay", "Exam"}), "1");
  const auto assessments = course_overview(sql(), course).assessments;
  // Two assessments share the title "Essay"; the first in the outline is the one a match must
  // pick.
  const auto first_essay = assessments[0].id;
  struct Case {
    std::optional<std::string> matches;
    std::int64_t expected;
  };
  // The cases run in this order on one assignment. The first sets the link, the next three (other
  // case, leading space, no match at all) must leave it alone, and "Exam" shows that an exact
  // title still moves it. With "essay" first there would be no link to keep.
  const Case cases[] = {{"Essay", first_essay},
                        {"essay", first_essay},
                        {" Essay", first_essay},
                        {std::nullopt, first_essay},
                        {"Exam", assessments[2].id}};
  for (const Case& c : cases) {
    store_assignment_reading(sql(), course, essay, ReadAssignment{"t", "s", std::nullopt, c.matches, {}}, "f");
    EXPECT_EQ(link_of(essay), c.expected) << c.matches.value_or("(none)");
  }
}

TEST_F(ReadingStoreTest, AnAssignmentReadingReplacesSummaryQuestionsAndDue) {
  // A due date is put in by hand so that a reading without one has something to clear.
  sql().execute("UPDATE assignments SET due = '2025-01-01' WHERE id = ?1", essay);
  store_assignment_reading(
      sql(), course, essay,
      ReadAssignment{"ignored", "An essay", std::nullopt, std::nullopt, {ReadQuestion{"1a", "Why?", {"limits"}}}},
      "fp");
  const auto stored = course_overview(sql(), course).assignments.at(0);
  EXPECT_EQ(stored.summary, "An essay");
  EXPECT_FALSE(stored.due);
  ASSERT_EQ(stored.questions.size(), 1u);
  EXPECT_EQ(stored.questions[0], (ReadQuestion{"1a", "Why?", {"limits"}}));
  // The raw column is checked too, which pins the key names, their order and the compact form of
  // the stored JSON.
  EXPECT_EQ(sql().query_value<std::string>("SELECT questions FROM assignments WHERE id = ?1", essay),
            R"([{"label":"1a","text":"Why?","concepts":["limits"]}])");
  EXPECT_EQ(assignment_read_fingerprint(sql(), essay), "fp");
}

TEST_F(ReadingStoreTest, FingerprintLookups) {
  EXPECT_FALSE(syllabus_fingerprint(sql(), course));
  EXPECT_FALSE(assignment_read_fingerprint(sql(), essay));
  // An assignment that exists but was not read gives an empty result; an id without a row is an
  // error.
  EXPECT_THROW(assignment_read_fingerprint(sql(), essay + 100), db::Error);
}

class DoodleStoreTest : public CourseDbTest {
 protected:
  std::int64_t course = add_course("Calculus");
};

TEST_F(DoodleStoreTest, StoredChoicesReadBackAndDamagedRowsReadAsNone) {
  EXPECT_FALSE(stored_doodle_ids(sql(), course));
  // An empty choice is stored as such and reads back as an empty list, which differs from the
  // missing value seen before anything was stored.
  store_doodle_ids(sql(), course, {});
  EXPECT_EQ(stored_doodle_ids(sql(), course), std::vector<std::string>{});
  store_doodle_ids(sql(), course, {"b", "a"});
  EXPECT_EQ(stored_doodle_ids(sql(), course), (std::vector<std::string>{"b", "a"}));
  // In turn: no JSON, an array with a number in it, an object instead of an array, and a valid
  // array followed by stray text.
  for (const char* damaged : {"not json", "[1]", "{\"ids\":[]}", "[\"a\"] x"}) {
    sql().execute("UPDATE course_doodles SET ids = ?1", damaged);
    EXPECT_FALSE(stored_doodle_ids(sql(), course)) << damaged;
  }
  // course_doodle_ids takes the database itself and not a connection, so the fixture gives up its
  // hold first. The row still has the last damaged text, and value() shows that this counts as no
  // choice and not as a failure.
  unlock();
  EXPECT_FALSE(course_doodle_ids(database, course).value());
}

TEST(TodayTest, IsTheUtcDateWrittenYearMonthDay) {
  const std::string today = today_string();
  ASSERT_EQ(today.size(), 10u);
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Ten characters for the date and one for the closing null; strftime returns 0 if they do not
  // fit.
  char expected[11];
  ASSERT_NE(std::strftime(expected, sizeof expected, "%Y-%m-%d", &utc), 0u);
  EXPECT_EQ(today, expected);  // may differ only across midnight
}

}  // namespace
}  // namespace ardel::course
