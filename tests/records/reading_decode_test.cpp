// Decoding the course readings of syllabus and assignment replies.

#include <gtest/gtest.h>

#include "decode_cases.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

using testing::DecodeCase;
using testing::expect_decodes;
using testing::from_value;

// Checks the decoding of course and assignment readings, with the emphasis on nested failures. The
// two macros are string literals that the compiler joins into larger JSON texts, and course()
// builds the record those texts decode to. The macros and course() therefore have to change
// together. Replies are parsed into a JSON value first, so the order of messages follows sorted
// keys.
#define UNIT R"({"title":"Loops","starts":"2026-01-05","summary":"S","concepts":["for","while"]})"
// Leaves out due, so that the decoded assessment has an empty one, as course() expects.
#define ASSESSMENT R"({"title":"Quiz 1","kind":"quiz","weight":"20%","units":["Loops"]})"

// Only the code varies between the rows that use this. The term, the unit's end and the
// assessment's due date stay empty because the shared JSON either omits them or gives null.
ReadCourse course(std::optional<std::string> code) {
  return ReadCourse{"CS 101",
                    std::move(code),
                    std::nullopt,
                    {{"Loops", "2026-01-05", std::nullopt, "S", {"for", "while"}}},
                    {{"Quiz 1", "quiz", std::nullopt, "20%", {"Loops"}}}};
}

// A failure anywhere inside a unit or an assessment fails the whole course, and the message is the
// inner one without a path to the place. Unknown keys are skipped at each level, here both beside
// the title and within a unit.
TEST(ReadCourseFromJson, Cases) {
  // A code of null and an absent code both decode to none, while "" is kept as a present, empty
  // text. The array form takes exactly five elements, with null for an empty code or term. Because
  // assessments sorts before title, the row with both wrong reports the assessments. When title
  // and units are both missing, title is named, as it is declared first.
  expect_decodes<ReadCourse>(
      {
          {"object", R"({"title":"CS 101","code":"C1","units":[)" UNIT R"(],"assessments":[)" ASSESSMENT "]}",
           course("C1")},
          {"code_null", R"({"title":"CS 101","code":null,"units":[)" UNIT R"(],"assessments":[)" ASSESSMENT "]}",
           course(std::nullopt)},
          {"code_empty_kept",
           R"({"title":"CS 101","code":"","units":[)" UNIT R"(],"assessments":[)" ASSESSMENT "]}", course("")},
          {"other_keys_at_every_level",
           R"({"x":null,"title":"CS 101","units":[{"title":"Loops","starts":"2026-01-05","summary":"S",)"
           R"("concepts":["for","while"],"y":[1]}],"assessments":[)" ASSESSMENT "]}",
           course(std::nullopt)},
          {"empty_lists", R"({"title":"T","units":[],"assessments":[]})", ReadCourse{"T", {}, {}, {}, {}}},
          {"positional_five", R"(["CS 101",null,null,[)" UNIT "],[" ASSESSMENT "]]", course(std::nullopt)},
          {"positional_four", R"(["CS 101",null,null,[]])",
           "invalid length 4, expected struct ReadCourse with 5 elements"},
          {"positional_six", R"(["CS 101",null,null,[],[],7])",
           "invalid length 6, expected fewer elements in array"},
          {"weight_a_number",
           R"({"title":"T","units":[],"assessments":[{"title":"Q","kind":"quiz","weight":20,"units":[]}]})",
           "invalid type: integer `20`, expected a string"},
          {"assessment_without_kind", R"({"title":"T","units":[],"assessments":[{"title":"Q","units":[]}]})",
           "missing field `kind`"},
          {"assessment_units_a_text",
           R"({"title":"T","units":[],"assessments":[{"title":"Q","kind":"k","units":"Unit 1"}]})",
           "invalid type: string \"Unit 1\", expected a sequence"},
          {"unit_a_string", R"({"title":"T","units":["x"],"assessments":[]})",
           "invalid type: string \"x\", expected struct ReadUnit"},
          {"third_unit_without_summary",
           R"({"title":"T","units":[)" UNIT "," UNIT R"(,{"title":"U","concepts":[]}],"assessments":[]})",
           "missing field `summary`"},
          {"concept_a_number",
           R"({"title":"T","units":[{"title":"U","summary":"","concepts":[1]}],"assessments":[]})",
           "invalid type: integer `1`, expected a string"},
          {"null", "null", "invalid type: null, expected struct ReadCourse"},
          {"assessments_before_title", R"({"title":6,"units":[],"assessments":5})",
           "invalid type: integer `5`, expected a sequence"},
          {"missing_title_before_units", R"({"assessments":[]})", "missing field `title`"},
      },
      from_value<ReadCourse>(read_course_from_json));
}

// The summary and the questions are required, but due and matches may be absent or null. Leaving
// questions out is an error, not an empty list.
TEST(ReadAssignmentFromJson, Cases) {
  // Array forms may nest: ["1","T"] inside the positional assignment is itself a question, with
  // its concepts left to default to an empty list. One question that is a bare string fails the
  // whole assignment, with the question's own message and not the assignment's.
  expect_decodes<ReadAssignment>(
      {
          {"object",
           R"({"title":"Lab 1","summary":"S","due":"2026-02-01T23:59","matches":"Labs",)"
           R"("questions":[{"label":"1","text":"T"}]})",
           ReadAssignment{"Lab 1", "S", "2026-02-01T23:59", "Labs", {{"1", "T", {}}}}},
          {"positional", R"(["Lab 1","S",null,null,[["1","T"]]])",
           ReadAssignment{"Lab 1", "S", std::nullopt, std::nullopt, {{"1", "T", {}}}}},
          {"without_title", R"({"summary":"S","questions":[]})", "missing field `title`"},
          {"question_fails_the_reading", R"({"title":"L","summary":"S","questions":["q"]})",
           "invalid type: string \"q\", expected struct Question"},
          {"questions_missing", R"({"title":"L","summary":"S"})", "missing field `questions`"},
          {"null", "null", "invalid type: null, expected struct ReadAssignment"},
      },
      from_value<ReadAssignment>(read_assignment_from_json));
}

#undef UNIT
#undef ASSESSMENT

}  // namespace
}  // namespace ardel
