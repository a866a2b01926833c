// Lessons and board doodles through the scripted AI component.

#include <gtest/gtest.h>

#include "reading_fixture.hpp"

namespace ardel::course {
namespace {

using testing::call_json;
using testing::CourseAiTest;

// Runs lesson generation against scripted replies, then checks three places: the result, the
// stored lesson and what the component was sent.
class GenerateLessonTest : public CourseAiTest {
 protected:
  Expected<GeneratedLesson, AiError> generate(AiProcess& ai, std::string topic,
                                              std::optional<std::int64_t> assignment = std::nullopt) {
    return workers.run(generate_lesson(database, ai, course_id, std::move(topic), assignment));
  }
  static Json lesson_rule(Json result) { return {{"method", "generateLesson"}, {"result", std::move(result)}}; }
  // The stored question has the label "1" in an assignment named "Essay", which is how "Essay 1"
  // arises in the request.
  void add_question() {
    run_sql([&](db::Connection& sql) {
      return sql.execute(
          "INSERT INTO assignments (course_id, name, folder, questions) VALUES (?1, 'Essay',"
          " 'essay', '[{\"label\":\"1\",\"text\":\"Why?\",\"concepts\":[]}]')",
          course_id);
    });
  }
};

TEST_F(GenerateLessonTest, StoresTheLessonUnderTheIdItAnswers) {
  add_question();
  // The reply carries an id of its own, which must not be kept: the program picks the id before
  // asking.
  auto ai = link({lesson_rule(
      {{"lesson", {{"id", "made-up"}, {"title", "Limits"}}}, {"notes", {"Short."}}, {"calls", {call_json()}}})});
  const auto lesson = generate(*ai, "  limits\n");
  ASSERT_TRUE(lesson) << lesson.error().message;
  EXPECT_EQ(lesson->notes, std::vector<std::string>{"Short."});
  const auto stored = run_sql([&](db::Connection& sql) { return load_lesson(sql, lesson->id); });
  ASSERT_TRUE(stored);
  // The id inside the stored document is rewritten to match its row, so the two cannot disagree.
  EXPECT_EQ(stored->lesson["id"], lesson->id);
  EXPECT_EQ(stored->title, "Limits");
  // The spaces and the newline around the topic are gone both here and in the request.
  EXPECT_EQ(stored->topic, "limits");
  EXPECT_EQ(ledger(), std::vector<std::string>{"generator/lesson"});

  const auto sent = requests("generateLesson");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["request"]["id"], lesson->id);
  EXPECT_EQ(sent[0]["request"]["topic"], "limits");
  EXPECT_EQ(sent[0]["request"]["course"], "calc folder");
  EXPECT_EQ(sent[0]["request"]["questions"], (Json{{{"label", "Essay 1"}, {"text", "Why?"}}}));
  // With questions present a judge is sent along, using the generator's model.
  EXPECT_EQ(sent[0]["judge"]["model"], sent[0]["generator"]["model"]);
}

TEST_F(GenerateLessonTest, WithoutQuestionsTheJudgeIsNull) {
  // The reply has no notes and no calls, and the lesson is accepted all the same.
  auto ai = link({lesson_rule({{"lesson", {{"title", "T"}}}})});
  const auto first = generate(*ai, "limits");
  const auto second = generate(*ai, "limits");
  ASSERT_TRUE(first && second);
  // Asking for the same topic again makes a new lesson beside the old one and does not replace it.
  EXPECT_NE(first->id, second->id);
  EXPECT_TRUE(requests("generateLesson").at(0)["judge"].is_null());
  EXPECT_TRUE(requests("generateLesson").at(0)["request"]["questions"].empty());
  EXPECT_EQ(run_sql([&](db::Connection& sql) { return recent_lessons(sql, course_id).size(); }), 2u);
}

TEST_F(GenerateLessonTest, RefusalsComeBeforeAnyRequest) {
  // This rule only has to exist; the last check proves that it was never used.
  auto ai = link({lesson_rule({{"lesson", nullptr}})});
  EXPECT_EQ(generate(*ai, " \t ").error(), new_ai_error("bad_request", "Say what the lesson should be about."));
  // An id three above the only course matches no row, and this is found out before the component
  // is asked.
  EXPECT_EQ(workers.run(generate_lesson(database, *ai, course_id + 3, "limits", std::nullopt)).error(),
            new_ai_error("not_found", "No such course"));
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(GenerateLessonTest, AnErrorReplyIsAnsweredAfterItsCallsAreRecorded) {
  // The error carries a call record too: a failed request can still have cost tokens, so the
  // ledger must get its entry although no lesson is stored.
  auto ai = link({{{"method", "generateLesson"},
                   {"error", {{"kind", "rate_limit"}, {"message", "Slow down."}, {"calls", {call_json()}}}}}});
  const auto lesson = generate(*ai, "limits");
  ASSERT_FALSE(lesson);
  EXPECT_EQ(lesson.error().kind, "rate_limit");
  EXPECT_EQ(lesson.error().message, "Slow down.");
  EXPECT_EQ(ledger(), std::vector<std::string>{"generator/lesson"});
  EXPECT_TRUE(run_sql([&](db::Connection& sql) { return recent_lessons(sql, course_id); }).empty());
}

// Covers choosing doodles for a course: the component is asked once, its ids are checked against
// the library, and the stored row answers from then on.
class PickDoodlesTest : public CourseAiTest {
 protected:
  std::vector<DoodleEntry> library{{"pi", {"maths"}}, {"atom", {"science"}}};

  Expected<std::vector<std::string>, AiError> pick(AiProcess& ai, std::int64_t course) {
    return workers.run(pick_course_doodles(database, ai, course, library));
  }
  // `times` limits how many requests the rule answers. With the default of 1, a second rule for
  // the same method takes the next request.
  static Json pick_rule(Json data, int times = 1) {
    return {{"method", "pickDoodles"},
            {"times", times},
            {"result", {{"data", std::move(data)}, {"calls", {call_json()}}}}};
  }
};

TEST_F(PickDoodlesTest, PicksOnceThenAnswersTheStoredChoice) {
  run_sql([&](db::Connection& sql) {
    sql.execute("INSERT INTO course_meta (course_id, code) VALUES (?1, 'MATH 101')", course_id);
    return sql.execute("INSERT INTO units (course_id, position, title) VALUES (?1, 0, 'Limits')", course_id);
  });
  auto ai = link({pick_rule({{"ids", {"pi"}}})});
  EXPECT_EQ(pick(*ai, course_id).value(), std::vector<std::string>{"pi"});
  // Answered from the database: the rule was used up by the first pick, and the count below stays
  // at one request.
  EXPECT_EQ(pick(*ai, course_id).value(), std::vector<std::string>{"pi"});
  const auto sent = requests("pickDoodles");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["input"]["course"], "calc folder");  // a code without a title is not used
  EXPECT_EQ(sent[0]["input"]["topics"], Json{"Limits"});
  EXPECT_EQ(sent[0]["input"]["library"],
            (Json{{{"id", "pi"}, {"tags", {"maths"}}}, {{"id", "atom"}, {"tags", {"science"}}}}));
  EXPECT_EQ(ledger(), std::vector<std::string>{"generator/doodles"});
  // The choice can also be read straight from the database, without the component.
  EXPECT_EQ(course_doodle_ids(database, course_id).value(), std::vector<std::string>{"pi"});
}

TEST_F(PickDoodlesTest, AChoiceThatDoesNotFitTheLibraryIsRefusedAndNotStored) {
  // Four ways to be wrong: an unknown id beside a known one, a string where a list belongs, a
  // number as an id, and no ids at all. One unknown id is enough to refuse the whole choice.
  const Json bad_replies[] = {Json{{"ids", {"pi", "unicorn"}}}, Json{{"ids", "pi"}}, Json{{"ids", {1}}},
                              Json::object()};
  for (const Json& bad : bad_replies) {
    SCOPED_TRACE(bad.dump());
    // The bad reply is used first and the good one second, so the retry below shows that a refusal
    // does not block a later pick.
    auto ai = link({pick_rule(bad), pick_rule({{"ids", {"atom"}}})});
    const auto refused = pick(*ai, course_id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, "invalid_output");
    EXPECT_FALSE(course_doodle_ids(database, course_id).value());
    EXPECT_EQ(pick(*ai, course_id).value(), std::vector<std::string>{"atom"});
    // Clears the row stored by the successful retry; otherwise the next bad reply would never be
    // requested.
    run_sql([&](db::Connection& sql) { return sql.execute("DELETE FROM course_doodles"); });
  }
}

TEST_F(PickDoodlesTest, StoredRowsAnswerWithoutTheComponentAndUnknownCoursesAreNotFound) {
  run_sql([&](db::Connection& sql) {
    // An empty list is a stored choice in its own right, different from having no row, so it must
    // not lead to a new request.
    return sql.execute("INSERT INTO course_doodles (course_id, ids) VALUES (?1, '[]')", course_id);
  });
  auto ai = link({pick_rule({{"ids", {"pi"}}})}, false);  // signed out: only the row can answer
  EXPECT_EQ(pick(*ai, course_id).value(), std::vector<std::string>{});
  // Signed in this time, so that being signed out cannot be the reason for the refusal.
  auto signed_in = link({pick_rule({{"ids", {"pi"}}})});
  EXPECT_EQ(pick(*signed_in, course_id + 5).error(), new_ai_error("not_found", "No such course"));
  EXPECT_TRUE(standin().requests().empty());
}

}  // namespace
}  // namespace ardel::course
