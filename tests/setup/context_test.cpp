// The assignment context: the course label, the file-text budget counted in characters,
// the files left out, and the course's units and concepts.

#include <gtest/gtest.h>

#include "course/reading_fixture.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

using testing::CourseAiTest;

// Builds the JSON that describes an assignment to the model and checks it in parts or whole. Tests
// add files and rows to the course of the shared fixture, call context() on the assignment and
// inspect the result; file_sizes reduces the files list to names and character counts so that the
// budget can be read off. Reading files also fills text_cache, which cached_rows counts.
class ContextTest : public CourseAiTest {
 protected:
  Expected<Json, AiError> context(std::int64_t assignment) {
    return run_sql([&](db::Connection& sql) { return assignment_context(sql, assignment); });
  }
  //! "name:characters" of every file entry.
  std::vector<std::string> file_sizes(const Json& built) {
    std::vector<std::string> sizes;
    for (const Json& file : built["files"]) {
      const std::string text = file["text"];
      std::size_t chars = 0;
      // Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10: an e
      // with an acute accent is the bytes C3 A9 and adds 1.
      for (const char byte : text) chars += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
      sizes.push_back(file["name"].get<std::string>() + ":" + std::to_string(chars));
    }
    return sizes;
  }
  std::int64_t cached_rows() {
    return run_sql(
        [&](db::Connection& sql) { return sql.query_value<std::int64_t>("SELECT COUNT(*) FROM text_cache"); });
  }
  static std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
  }
};

// One file gets at most 8,000 characters and the assignment 20,000: a.txt is cut from 12,000 and
// b.txt from 9,000, which leaves 4,000 of c.txt's 5,000 and nothing for d.txt. A limit in bytes
// would cut b.txt after 4,000 characters.
TEST_F(ContextTest, TheBudgetIsSharedInCharactersAndEveryFileIsCached) {
  add_file("essay/a.txt", repeated("x", 12'000));
  add_file("essay/b.txt", repeated("\u00e9", 9'000));  // two bytes each
  add_file("essay/c.txt", repeated("\u4e2d", 5'000));  // three bytes each
  add_file("essay/d.txt", "never sent");
  // Outside the essay folder, so it is neither sent nor cached and the row count stays at 4.
  add_file("other.txt", "not the assignment's");
  const auto built = context(assignment_id("essay"));
  ASSERT_TRUE(built) << built.error().message;
  EXPECT_EQ(file_sizes(*built), (std::vector<std::string>{"a.txt:8000", "b.txt:8000", "c.txt:4000"}));
  EXPECT_EQ((*built)["files"][1]["text"], repeated("\u00e9", 8'000));
  EXPECT_EQ(cached_rows(), 4);  // d.txt too
}

TEST_F(ContextTest, ASmallFileIsSentWholeAndUnreadableOrBlankFilesAreLeftOut) {
  add_file("essay/a.txt", repeated("y", 3'000));
  add_file("essay/b.doc", "old word file");
  add_file("essay/c.txt", " \n\n\t\n");
  // 17,000 characters of the budget are left at this point, but the limit of 8,000 for one file
  // still holds.
  add_file("essay/d.txt", repeated("z", 20'000));
  const auto built = context(assignment_id("essay"));
  ASSERT_TRUE(built);
  EXPECT_EQ(file_sizes(*built), (std::vector<std::string>{"a.txt:3000", "d.txt:8000"}));
}

TEST_F(ContextTest, AnUnreadCourseGivesTheCatalogueNameAndEmptyLists) {
  add_file("essay/brief.txt", "Write it.");
  const auto built = context(assignment_id("essay"));
  ASSERT_TRUE(built);
  EXPECT_EQ(*built, (Json{{"course", "calc folder"},
                          {"assignment", {{"name", "essay"}, {"summary", nullptr}, {"questions", Json::array()}}},
                          {"files", {{{"name", "brief.txt"}, {"text", "Write it."}}}},
                          {"concepts", Json::array()},
                          {"units", Json::array()}}));
}

TEST_F(ContextTest, LabelsUnitsConceptsAndReadQuestions) {
  add_file("essay/brief.txt", "Write it.");
  const std::int64_t essay = assignment_id("essay");
  run_sql([&](db::Connection& sql) {
    // Ids and positions run in opposite order here, so a result sorted by id or by insertion would
    // put Later first.
    sql.execute(
        "INSERT INTO units (id, course_id, position, title) VALUES (1, ?1, 1, 'Later'), (2, ?1, 0, 'First')",
        course_id);
    sql.execute(
        "INSERT INTO concepts (unit_id, position, name) VALUES (1, 0, 'limits'), (2, 1, 'sets'),"
        " (2, 0, 'limits')");
    // The stored question also has concepts, which the context leaves out: label and text alone
    // are expected below.
    return sql.execute("UPDATE assignments SET summary = 'An essay', questions = ?2 WHERE id = ?1", essay,
                       std::string(R"([{"label":"Q1","text":"Why?","concepts":["sets"]}])"));
  });
  // The code is used only along with a title; on its own it gives way to the catalogue name.
  const struct {
    std::optional<std::string> code, title;
    std::string label;
  } labels[] = {{"CS 101", "Data Structures", "CS 101 Data Structures"},
                {std::nullopt, "Data Structures", "Data Structures"},
                {"CS 101", std::nullopt, "calc folder"}};
  for (const auto& each : labels) {
    run_sql([&](db::Connection& sql) {
      return sql.execute("INSERT OR REPLACE INTO course_meta (course_id, code, title) VALUES (?1, ?2, ?3)",
                         course_id, each.code, each.title);
    });
    const auto built = context(essay);
    ASSERT_TRUE(built);
    EXPECT_EQ((*built)["course"], each.label);
    EXPECT_EQ(
        (*built)["assignment"],
        (Json{{"name", "essay"}, {"summary", "An essay"}, {"questions", {{{"label", "Q1"}, {"text", "Why?"}}}}}));
    // The flat list follows the units by position and keeps the repeat: limits and sets from
    // First, then limits from Later.
    EXPECT_EQ((*built)["concepts"], (Json{"limits", "sets", "limits"}));
    EXPECT_EQ((*built)["units"], (Json{{{"title", "First"}, {"concepts", {"limits", "sets"}}},
                                       {{"title", "Later"}, {"concepts", {"limits"}}}}));
  }
}

TEST_F(ContextTest, AnUnknownAssignmentIsNotFoundBeforeAnythingIsRead) {
  EXPECT_EQ(context(99).error(), new_ai_error("not_found", "No such assignment"));
  EXPECT_EQ(run_sql([&](db::Connection& sql) { return course_of_assignment(sql, 99); }).error(),
            new_ai_error("not_found", "No such assignment"));
}

}  // namespace
}  // namespace ardel::setup
