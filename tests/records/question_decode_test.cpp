// Decoding questions: setup questions from stored text, reading questions from replies and
// from stored text.

#include <gtest/gtest.h>

#include "decode_cases.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

using testing::DecodeCase;
using testing::expect_decodes;
using testing::from_value;

// Checks how setup questions and reading questions become records, and that reading questions
// survive storage. Two of the decoders start from text and one from a parsed JSON value, and that
// decides what they can notice. From text, a repeated known key is an error and members are
// checked as they are written; from a value, repeats are already merged and keys already sorted.
// The last test writes a list and reads it back with the text decoder.
TEST(SetupQuestionsFromText, Cases) {
  using Questions = std::vector<Question>;
  // The array form needs the first three elements and fills choices and required with an empty
  // list and false. A repeated key is an error only when the record has that key: x twice, or a
  // twice inside meta, is skipped. With "text":5 written before "id":7, the message is about the
  // 5, whereas sorted keys would have led to the 7.
  expect_decodes<Questions>(
      {
          {"defaults", R"([{"id":"q1","text":"Which part?","kind":"text"}])",
           Questions{{"q1", "Which part?", "text", {}, false}}},
          {"every_field", R"( [{"id":"q1","text":"T","kind":"choice","choices":["a","b"],"required":true}] )",
           Questions{{"q1", "T", "choice", {"a", "b"}, true}}},
          {"positional_three", R"([["q1","T","text"]])", Questions{{"q1", "T", "text", {}, false}}},
          {"positional_five", R"([["q1","T","choice",["a"],true]])",
           Questions{{"q1", "T", "choice", {"a"}, true}}},
          {"repeated_other_key_ignored", R"([{"x":1,"id":"q","x":[2],"text":"T","kind":"k"}])",
           Questions{{"q", "T", "k", {}, false}}},
          {"repeats_inside_other_values_ignored", R"([{"id":"q","text":"T","kind":"k","meta":{"a":1,"a":2}}])",
           Questions{{"q", "T", "k", {}, false}}},
          {"empty_list", "[]", Questions{}},
          {"one_lacks_kind", R"([{"id":"a","text":"T","kind":"k"},{"id":"b","text":"T"}])",
           "missing field `kind`"},
          {"id_a_number", R"([{"id":1,"text":"T","kind":"k"}])", "invalid type: integer `1`, expected a string"},
          {"choices_null", R"([{"id":"a","text":"T","kind":"k","choices":null}])",
           "invalid type: null, expected a sequence"},
          {"required_a_text", R"([{"id":"a","text":"T","kind":"k","required":"yes"}])",
           "invalid type: string \"yes\", expected a boolean"},
          {"repeated_id", R"([{"id":"a","text":"T","id":"b","kind":"k"}])", "duplicate field `id`"},
          {"members_in_text_order", R"([{"text":5,"id":7,"kind":"k"}])",
           "invalid type: integer `5`, expected a string"},
          {"positional_two", R"([["q1","T"]])", "invalid length 2, expected struct Question with 5 elements"},
          {"element_a_number", "[5]", "invalid type: integer `5`, expected struct Question"},
          {"not_a_list", R"({"id":"a"})", "invalid type: map, expected a sequence"},
      },
      setup_questions_from_text);
}

// These texts are not one complete, valid JSON value, so only the failure is checked and not its
// message. "[] x" and "[][]" start with a good empty list, which must not be accepted on its own;
// the others are empty, cut off, left with a trailing comma or not UTF-8.
TEST(SetupQuestionsFromText, TextThatIsNotOneValueFails) {
  for (const char* text : {"", "  ", "[] x", "[][]", "[", "[{\"id\":\"a\",}]", "\xFF"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(setup_questions_from_text(text).has_value());
  }
}

// Absent concepts give an empty list, but null fails. Messages call the record Question, although
// the type is ReadQuestion, and its three elements tell it apart from the setup question's five.
TEST(ReadQuestionFromJson, Cases) {
  // Parsing to a value keeps the last of two equal keys, so label "1" followed by label "2"
  // decodes as "2". Keys arrive sorted, so a bad concepts is reported before a bad label. When
  // both label and text are missing, label is named, following declared order. Text quoted inside
  // a message is escaped again, as the plain_string row shows.
  expect_decodes<ReadQuestion>(
      {
          {"every_field", R"({"label":"1a","text":"Prove it","concepts":["Induction"]})",
           ReadQuestion{"1a", "Prove it", {"Induction"}}},
          {"no_concepts", R"({"label":"1a","text":"T","points":4})", ReadQuestion{"1a", "T", {}}},
          {"repeated_label_keeps_later", R"({"label":"1","text":"T","label":"2"})", ReadQuestion{"2", "T", {}}},
          {"two_texts", R"(["1a","T"])", ReadQuestion{"1a", "T", {}}},
          {"concepts_null", R"({"label":"1","text":"T","concepts":null})",
           "invalid type: null, expected a sequence"},
          {"concept_a_number", R"({"label":"1","text":"T","concepts":[3]})",
           "invalid type: integer `3`, expected a string"},
          {"concepts_before_label", R"({"label":4,"text":"T","concepts":"x"})",
           "invalid type: string \"x\", expected a sequence"},
          {"plain_string", R"("Q1: say \"hi\"\nthen")",
           R"(invalid type: string "Q1: say \"hi\"\nthen", expected struct Question)"},
          {"keys_are_case_sensitive", R"({"Label":"1","text":"T"})", "missing field `label`"},
          {"label_before_text", "{}", "missing field `label`"},
          {"one_element", R"(["1"])", "invalid length 1, expected struct Question with 3 elements"},
          {"four_elements", R"(["1","T",[],"x"])", "invalid length 4, expected fewer elements in array"},
      },
      from_value<ReadQuestion>(read_question_from_json));
}

// The same record as above, read straight from text: two labels now fail as a duplicate field
// where the value decoder kept the later one.
TEST(ReadQuestionsFromText, Cases) {
  using Questions = std::vector<ReadQuestion>;
  expect_decodes<Questions>(
      {
          {"stored_form", R"([{"label":"1","text":"T","concepts":["c"]}])", Questions{{"1", "T", {"c"}}}},
          {"text_a_number", R"([{"label":"1","text":2}])", "invalid type: integer `2`, expected a string"},
          {"repeated_label", R"([{"label":"1","text":"T","label":"2"}])", "duplicate field `label`"},
      },
      read_questions_from_text);
}

// The stored text has its keys in declared order and writes an empty concepts list instead of
// leaving it out.
TEST(ReadQuestionsToText, ReadsBackWhatItStores) {
  const std::vector<ReadQuestion> questions{{"1", "Say \"why\"", {"a", "b"}}, {"2", "T", {}}};
  const std::string text = read_questions_to_text(questions);
  EXPECT_EQ(text, R"([{"label":"1","text":"Say \"why\"","concepts":["a","b"]},)"
                  R"({"label":"2","text":"T","concepts":[]}])");
  // The assertion must come before the dereference, since a failed read holds no list to compare.
  auto back = read_questions_from_text(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, questions);
}

}  // namespace
}  // namespace ardel
