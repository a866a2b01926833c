// Compact JSON text: numbers, strings and key order as replies carry them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records/records.hpp"

namespace ardel {
namespace {

// Pins the compact text written for JSON values and the rules for reading such text back. A table
// of values drives one parameterised test of the writer, while separate tests cover key order,
// empty containers and very deep values. The reading tests cover the nesting limit, the split
// between malformed and too deep, and lone surrogate escapes; a last one covers the repair of
// invalid UTF-8.
struct TextCase {
  const char* name;
  Json value;
  const char* text;
  // GoogleTest finds this friend through the argument's type and prints the row's name for it;
  // otherwise a failure would show the struct's raw bytes.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class JsonTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(JsonTextTest, WritesCompactText) { EXPECT_EQ(to_json_text(GetParam().value), GetParam().text); }

// Whole reals keep ".0", so 2.0 does not turn into an integer on the way. Reals up to 1e15 are
// written out and 1e16 takes an exponent; at the small end 0.00001 is written out and 1e-7 is not.
// JSON has no infinity or NaN, so both become null. The cut-off bytes E2 82 could begin a valid
// character and give one U+FFFD, while ED A0 80 gives three, because A0 can never follow ED.
const TextCase kTextCases[] = {
    {"whole_real_keeps_fraction", 2.0, "2.0"},
    {"zero_real", 0.0, "0.0"},
    {"negative_zero", -0.0, "-0.0"},
    {"short_fraction", 0.1, "0.1"},
    {"shortest_round_trip", 0.30000000000000004, "0.30000000000000004"},
    {"largest_positional", 1e15, "1000000000000000.0"},
    {"large_takes_exponent", 1e16, "1e16"},
    {"large_with_digits", 1.5e300, "1.5e300"},
    {"small_positional", 0.00001, "0.00001"},
    {"small_takes_exponent", 1e-7, "1e-7"},
    {"small_with_digits", -2.5e-9, "-2.5e-9"},
    {"infinity_is_null", std::numeric_limits<double>::infinity(), "null"},
    {"nan_is_null", std::nan(""), "null"},
    {"signed_integer", std::int64_t{-42}, "-42"},
    {"unsigned_count", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    {"escapes", "a\"b\\c\n\t\x01/", R"("a\"b\\c\n\t\u0001/")"},
    {"keeps_non_ascii", "caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
    {"invalid_byte_replaced", "a\xFFz", "\"a\xEF\xBF\xBDz\""},
    {"truncated_sequence_one_replacement", "a\xE2\x82", "\"a\xEF\xBF\xBD\""},
    {"surrogate_bytes_each_replaced", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    {"sorted_object_compact", Json::parse(R"({"b":[1, 2.0, null], "a":{"y":true,"x":false}})"),
     R"({"a":{"x":false,"y":true},"b":[1,2.0,null]})"},
};

// The row name becomes part of the test name, so names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, JsonTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Only the outer object keeps insertion order. The inner value was parsed as a plain Json, which
// had already sorted its keys when it was assigned.
TEST(JsonText, OrderedObjectKeepsDeclaredOrder) {
  OrderedJson record = OrderedJson::object();
  record["zeta"] = 1;
  record["alpha"] = Json::parse(R"({"b":1,"a":2})");
  EXPECT_EQ(to_json_text(record), R"({"zeta":1,"alpha":{"a":2,"b":1}})");
}

TEST(JsonText, EmptyContainersAndMixedNesting) {
  EXPECT_EQ(to_json_text(Json::parse(R"({"a":[],"b":{},"c":[{"d":[1,{}]},[]]})")),
            R"({"a":[],"b":{},"c":[{"d":[1,{}]},[]]})");
  EXPECT_EQ(to_json_text(Json::array()), "[]");
  EXPECT_EQ(to_json_text(Json::object()), "{}");
}

// Values the system builds itself are written at any depth without recursion.
TEST(JsonText, WritesAValueFarDeeperThanAnyReaderAccepts) {
  // Counts containers: one innermost object and 199,999 arrays around it, which is why the loop
  // starts at 1 and the expected text has kDepth - 1 brackets on each side.
  constexpr std::size_t kDepth = 200'000;
  Json value = Json::object();
  for (std::size_t i = 1; i < kDepth; ++i) {
    Json outer = Json::array();
    // Moving hands over the nest built so far; a copy would duplicate all of it at each step.
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  EXPECT_EQ(to_json_text(value), std::string(kDepth - 1, '[') + "{}" + std::string(kDepth - 1, ']'));
}

// The limit itself is allowed: 256 levels read and 257 do not.
TEST(JsonText, ReadingRefusesNestingPastTheLimit) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(read_json_text(nested(kMaxJsonDepth)).has_value());
  EXPECT_EQ(read_json_text(nested(kMaxJsonDepth + 1)).error(), JsonTextFault::TooDeep);
  // This text is also unfinished, but the limit is passed before its end is reached, so depth is
  // the fault reported.
  EXPECT_EQ(read_json_text(std::string(50'000, '[')).error(), JsonTextFault::TooDeep);
  EXPECT_EQ(read_json_text("[1,").error(), JsonTextFault::Malformed);
  EXPECT_EQ(read_json_text(R"({"a":1,"a":2})").value(), Json::parse(R"({"a":2})"));
  EXPECT_EQ(too_deep_reason(), "nesting deeper than 256 levels");
}

// Every reader takes a lone surrogate escape as U+FFFD; a text that is bad for another
// reason stays unread.
TEST(JsonText, ReadingTakesALoneSurrogateAsTheReplacementCharacter) {
  const std::pair<std::string_view, Json> cases[] = {
      {R"({"message":"a\ud800b"})", Json{{"message", "a\uFFFDb"}}},
      {R"(["\udc00","\uD83D\u0041","\ud83d\ude00","\\ud800","\ud800\ud800"])",
       Json::array({"\uFFFD", "\uFFFDA", "\U0001F600", "\\ud800", "\uFFFD\uFFFD"})},
      {R"({"\udfff":1})", Json{{"\uFFFD", 1}}},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(read_json_text(text).value(), value) << text;
    EXPECT_EQ(parse_json_text(text), value) << text;
  }
  EXPECT_EQ(read_json_text(R"(["\ud800",)").error(), JsonTextFault::Malformed);
  // The 300 brackets come after a complete value, so they are stray text and not nesting.
  EXPECT_EQ(read_json_text(R"(["\ud800"])" + std::string(300, '[')).error(), JsonTextFault::Malformed);
  // Here the brackets sit inside the open array, so they do count as depth.
  EXPECT_EQ(read_json_text(R"(["\ud800",)" + std::string(300, '[') + std::string(300, ']') + "]").error(),
            JsonTextFault::TooDeep);
}

// F0 9F 98 is the start of one four-byte character and gives a single replacement; the stray 80
// after the x gives its own.
TEST(JsonText, ValidUtf8ReplacesEachBadSubpart) {
  EXPECT_EQ(to_valid_utf8("ok\xC3\xA9"), "ok\xC3\xA9");
  EXPECT_EQ(to_valid_utf8("\xF0\x9F\x98 x\x80"), "\xEF\xBF\xBD x\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ardel
