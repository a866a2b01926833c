// Decoding the argument records the page sends, and the milestones of a plan.

#include <gtest/gtest.h>

#include "decode_cases.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

using testing::DecodeCase;
using testing::expect_decodes;
using testing::from_value;

// Feeds JSON texts to the record decoders and compares each outcome with the exact record or the
// exact failure message. Most tables go through decode_value_text, which parses the text into a
// JSON value before decoding; expect_decodes walks the rows and names the failing one. Parsing
// first matters to the messages: object keys reach the decoder sorted, not in the order they were
// typed. The last test calls decode_json directly on scalars, lists and optionals, whose wording
// the record tables rely on.
template <class T>
Decoded<T> decode_value_text(const std::string& text) {
  // Json::parse throws on malformed text instead of returning a failure, so the rows of these
  // tables must hold well-formed JSON.
  return decode_json<T>(Json::parse(text));
}

// Only title is required: absent detail and doneWhen become empty texts, kind becomes "build" and
// concepts an empty list. Null does not count as absent, so "kind":null fails instead of taking
// the default. Blank titles pass, since decoding checks shape and not content.
TEST(NewMilestoneDecoding, Cases) {
  // Present keys are checked in sorted order, and missing ones are reported only afterwards. With
  // title 4 and concepts null the message is about concepts, and {"kind":5} complains about the 5
  // before the missing title. In the array form, elements fill the fields in declared order and
  // the tail may be left out: one element is enough, none or six is an error.
  expect_decodes<NewMilestone>(
      {
          {"title_only", R"({"title":"Outline"})", NewMilestone{"Outline", "", "", "build", {}}},
          {"every_field",
           R"({"title":"T","detail":"D","doneWhen":"W","kind":"read","concepts":["c"],"id":3,"status":9})",
           NewMilestone{"T", "D", "W", "read", {"c"}}},
          {"blank_title_decodes", R"({"title":"  "})", NewMilestone{"  ", "", "", "build", {}}},
          {"one_element_array", R"(["Outline"])", NewMilestone{"Outline", "", "", "build", {}}},
          {"kind_null", R"({"title":"T","kind":null})", "invalid type: null, expected a string"},
          {"detail_null", R"({"title":"T","detail":null})", "invalid type: null, expected a string"},
          {"concepts_a_text", R"({"title":"T","concepts":"recursion"})",
           "invalid type: string \"recursion\", expected a sequence"},
          {"concept_a_number", R"({"title":"T","concepts":[1]})", "invalid type: integer `1`, expected a string"},
          {"concepts_sort_first", R"({"title":4,"concepts":null})", "invalid type: null, expected a sequence"},
          {"bad_kind_before_missing_title", R"({"kind":5})", "invalid type: integer `5`, expected a string"},
          {"missing_title", R"({"detail":"D"})", "missing field `title`"},
          {"empty_array", "[]", "invalid length 0, expected struct NewMilestone with 5 elements"},
          {"six_elements", R"(["T","","","build",[],0])", "invalid length 6, expected fewer elements in array"},
          {"null", "null", "invalid type: null, expected struct NewMilestone"},
      },
      decode_value_text<NewMilestone>);
}

// One bad element fails the whole plan: two good milestones followed by one without a title give
// only the failure, not a shorter list. Null is refused too, so a plan that is absent cannot pass
// for an empty one.
TEST(NewMilestonesFromJson, Cases) {
  using Plan = std::vector<NewMilestone>;
  // The type alias is needed because the expected rows are brace lists, from which the record type
  // could not be deduced.
  expect_decodes<Plan>(
      {
          {"empty_plan", "[]", Plan{}},
          {"in_order", R"([{"title":"A"},{"title":"B","kind":"test"}])",
           Plan{{"A", "", "", "build", {}}, {"B", "", "", "test", {}}}},
          {"missing_milestones", "null", "invalid type: null, expected a sequence"},
          {"third_without_title", R"([{"title":"A"},{"title":"B"},{"detail":"C"}])", "missing field `title`"},
      },
      from_value<Plan>(new_milestones_from_json));
}

// Absent and null fields both decode to an empty optional, while "title":"" gives a present, empty
// text, so the two must stay distinct. The status word is not compared with a list here:
// "finished" decodes like any other text.
TEST(MilestoneEditDecoding, Cases) {
  // Unlike NewMilestone, the array form needs all five elements, with null for the empty ones; [7]
  // alone is refused. The out-of-range id 9223372036854775808 is one more than the largest signed
  // 64-bit integer, and it must fail instead of wrapping to a negative id.
  expect_decodes<MilestoneEdit>(
      {
          {"id_only", R"({"id":7})", MilestoneEdit{7, {}, {}, {}, {}}},
          {"other_status_decodes", R"({"id":7,"status":"finished","title":""})",
           MilestoneEdit{7, "", {}, {}, "finished"}},
          {"positional_five", R"([7,null,null,null,"done"])", MilestoneEdit{7, {}, {}, {}, "done"}},
          {"missing_id", R"({"title":"T"})", "missing field `id`"},
          {"id_a_text", R"({"id":"7"})", "invalid type: string \"7\", expected i64"},
          {"id_with_fraction", R"({"id":7.5})", "invalid type: floating point `7.5`, expected i64"},
          {"id_out_of_range", R"({"id":9223372036854775808})",
           "invalid value: integer `9223372036854775808`, expected i64"},
          {"status_a_number", R"({"id":7,"status":3})", "invalid type: integer `3`, expected a string"},
          {"one_element", "[7]", "invalid length 1, expected struct MilestoneEdit with 5 elements"},
      },
      decode_value_text<MilestoneEdit>);
}

// Here concepts is required although it may be empty, so an edit that forgets the list fails
// instead of clearing it. Blank titles and the empty concept between "Loops" and "Recursion" come
// through unchanged, which leaves any tidying to later steps.
TEST(UnitEditDecoding, Cases) {
  expect_decodes<UnitEdit>(
      {
          {"without_dates", R"({"id":2,"title":"U","concepts":["Loops","","Recursion"]})",
           UnitEdit{2, "U", {}, {}, {"Loops", "", "Recursion"}}},
          {"no_concepts_left", R"({"id":2,"title":" ","starts":null,"ends":"E","concepts":[]})",
           UnitEdit{2, " ", {}, "E", {}}},
          {"missing_concepts", R"({"id":2,"title":"U"})", "missing field `concepts`"},
          {"title_null", R"({"id":2,"title":null,"concepts":[]})", "invalid type: null, expected a string"},
          {"positional_short", R"([2,"U",null,null])",
           "invalid length 4, expected struct UnitEdit with 5 elements"},
          {"a_string", R"("u")", "invalid type: string \"u\", expected struct UnitEdit"},
      },
      decode_value_text<UnitEdit>);
}

// A null or absent id gives an empty optional, and courseId is required even when an id is
// present. Missing fields are reported in declared order, not sorted: {"courseId":3} lacks both
// title and kind and names title, although kind sorts first.
TEST(AssessmentEditDecoding, Cases) {
  // The id 2.0 is refused even though it is a whole number, because a real never converts to an
  // integer field. The array form wants all seven elements, so the six-element row fails even
  // though the one left off would be null.
  expect_decodes<AssessmentEdit>(
      {
          {"new_with_null_id", R"({"id":null,"courseId":3,"title":"Q","kind":"quiz","weight":"20%"})",
           AssessmentEdit{{}, 3, "Q", "quiz", {}, "20%", {}}},
          {"change", R"({"id":2,"courseId":3,"title":"Q","kind":"quiz","assignmentId":4})",
           AssessmentEdit{2, 3, "Q", "quiz", {}, {}, 4}},
          {"positional_new", R"([null,3,"Q","quiz",null,null,null])",
           AssessmentEdit{{}, 3, "Q", "quiz", {}, {}, {}}},
          {"positional_six", R"([null,3,"Q","quiz",null,null])",
           "invalid length 6, expected struct AssessmentEdit with 7 elements"},
          {"course_required_with_id", R"({"id":2,"title":"Q","kind":"quiz"})", "missing field `courseId`"},
          {"title_before_kind", R"({"courseId":3})", "missing field `title`"},
          {"no_default_kind", R"({"courseId":3,"title":"Q"})", "missing field `kind`"},
          {"weight_a_number", R"({"courseId":3,"title":"Q","kind":"k","weight":20})",
           "invalid type: integer `20`, expected a string"},
          {"assignment_a_text", R"({"courseId":3,"title":"Q","kind":"k","assignmentId":"4"})",
           "invalid type: string \"4\", expected i64"},
          {"id_whole_real", R"({"id":2.0,"courseId":3,"title":"Q","kind":"k"})",
           "invalid type: floating point `2.0`, expected i64"},
      },
      decode_value_text<AssessmentEdit>);
}

// Null decodes to no list at all, which is different from an empty list. Decoding sets no rule on
// media type or on this count of photos: image/bmp and four photos pass.
TEST(PhotosDecoding, Cases) {
  using Photos = std::optional<std::vector<Photo>>;
  // A single photo object is not wrapped into a list; it fails as a map. An empty object reports
  // mediaType first, the declared order, though data sorts before it.
  expect_decodes<Photos>(
      {
          {"null_is_none", "null", Photos{}},
          {"any_media_type", R"([{"mediaType":"image/bmp","data":"AA==","name":"x"}])",
           Photos{{{"image/bmp", "AA=="}}}},
          {"four_decode", R"([["a","b"],["a","b"],["a","b"],["a","b"]])",
           Photos{std::vector<Photo>(4, Photo{"a", "b"})}},
          {"one_object", R"({"mediaType":"image/png","data":"AA=="})", "invalid type: map, expected a sequence"},
          {"without_data", R"([{"mediaType":"image/png"}])", "missing field `data`"},
          {"without_both", R"([{}])", "missing field `mediaType`"},
      },
      decode_value_text<Photos>);
}

// Keys the record does not have are skipped without a look at their type, so a numeric label does
// no harm. Both id and tags are needed in the array form, hence the failure of ["cat"].
TEST(DoodleLibraryDecoding, Cases) {
  using Library = std::vector<DoodleEntry>;
  expect_decodes<Library>(
      {
          {"empty", "[]", Library{}},
          {"label_ignored", R"([{"id":"cat","tags":["animal"],"label":7}])", Library{{"cat", {"animal"}}}},
          {"tags_a_text", R"([{"id":"cat","tags":"cat"}])", "invalid type: string \"cat\", expected a sequence"},
          {"id_a_number", R"([{"id":5,"tags":[]}])", "invalid type: integer `5`, expected a string"},
          {"positional_short", R"([["cat"]])", "invalid length 1, expected struct DoodleEntry with 2 elements"},
      },
      decode_value_text<Library>);
}

// Scalars fail with the name of the expected type, such as i64, f64 or a boolean; these words are
// part of the messages the record decoders give.
TEST(ArgumentValueDecoding, ScalarsNameWhatTheyExpect) {
  // The smallest signed 64-bit value must survive exactly, so it cannot be read as a magnitude and
  // then negated.
  EXPECT_EQ(decode_json<std::int64_t>(Json::parse("-9223372036854775808")).value(),
            std::numeric_limits<std::int64_t>::min());
  // Integers widen to a real, but reals do not narrow to an integer.
  EXPECT_EQ(decode_json<double>(Json::parse("3")).value(), 3.0);
  EXPECT_EQ(decode_json<bool>(Json::parse("1")).error(), "invalid type: integer `1`, expected a boolean");
  // The message is that of the failing element and does not give its position in the list.
  EXPECT_EQ(decode_json<std::vector<std::int64_t>>(Json::parse("[1,\"2\"]")).error(),
            "invalid type: string \"2\", expected i64");
  EXPECT_EQ(decode_json<std::optional<std::string>>(Json::parse("null")).value(), std::nullopt);
  EXPECT_EQ(decode_json<double>(Json::parse("[]")).error(), "invalid type: sequence, expected f64");
  // Asking for Json itself hands the value through; the two sides are equal because key order
  // plays no part in comparing them.
  EXPECT_EQ(decode_json<Json>(Json::parse(R"({"b":1,"a":null})")).value(), Json::parse(R"({"a":null,"b":1})"));
}

}  // namespace
}  // namespace ardel
