// Reading JSON text stored in columns: strict parsing, lenient shapes.

#include <gtest/gtest.h>

#include <string>

#include "records/records.hpp"

namespace ardel {
namespace {

// Separates strict reading of JSON text from the forgiving reading of stored columns. The first
// test requires malformed or too deeply nested text to give no value, and compares good text
// through its compact, sorted form. The column tests show the other side, where an unusable text
// turns into an empty list, an empty object or null. The last test shows where repeated keys
// matter.
struct ParseCase {
  const char* name;
  // Owns its text because some rows are built at run time by nested().
  std::string text;
  std::optional<std::string> value;  // the value's JSON text; none when it does not parse
};

// For example, nested(2) gives "[[]]".
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(ParseJsonText, Cases) {
  // The text "null" parses to a null value, which is not the same as failing to parse. 1e400 is
  // refused because it does not fit a double. The limit is inclusive, so kMaxJsonDepth levels
  // parse and one more does not.
  const ParseCase cases[] = {
      {"object_sorted", R"({"b":1,"a":[true,null]})", R"({"a":[true,null],"b":1})"},
      {"white_space_around", " \n\t[1.0] \r\n", "[1.0]"},
      {"null_text_is_a_value", "null", "null"},
      {"repeated_key_keeps_later", R"({"a":1,"a":2})", R"({"a":2})"},
      {"empty", "", {}},
      {"white_space_only", "   ", {}},
      {"trailing_comma", R"({"a":1,})", {}},
      {"second_value", "[] []", {}},
      {"stray_character", "1 x", {}},
      {"truncated", R"([{"a":)", {}},
      {"comment", "[1] // c", {}},
      {"out_of_range_number", "1e400", {}},
      {"invalid_utf8_in_string", "\"\xFF\"", {}},
      {"nested_to_the_limit", nested(kMaxJsonDepth), nested(kMaxJsonDepth)},
      {"nested_too_deep", nested(kMaxJsonDepth + 1), {}},
      {"nested_far_too_deep", nested(100'000), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_json_text(c.text);
    // Stops the test when only one side has a value, so the dereference of c.value below is
    // reached with both present.
    ASSERT_EQ(parsed.has_value(), c.value.has_value());
    if (parsed) {
      EXPECT_EQ(to_json_text(*parsed), *c.value);
    }
  }
}

// The list is all or nothing: the 3 beside "Loops" empties it instead of being dropped alone.
TEST(StoredColumns, UnreadableShapesReadAsEmpty) {
  EXPECT_EQ(stored_texts(R"(["Loops","Recursion"])"), (std::vector<std::string>{"Loops", "Recursion"}));
  EXPECT_EQ(stored_texts("[]"), std::vector<std::string>{});
  EXPECT_EQ(stored_texts(R"(["Loops",3])"), std::vector<std::string>{});
  EXPECT_EQ(stored_texts(R"({"a":"b"})"), std::vector<std::string>{});
  EXPECT_EQ(stored_texts("[\"a\""), std::vector<std::string>{});

  EXPECT_EQ(to_json_text(stored_object(R"({"q2":null,"q1":"yes"})")), R"({"q1":"yes","q2":null})");
  EXPECT_EQ(to_json_text(stored_object(R"(["yes"])")), "{}");
  EXPECT_EQ(to_json_text(stored_object("")), "{}");

  // Unreadable text and a stored null look the same after this call.
  EXPECT_EQ(to_json_text(stored_value_or_null(R"({"a":1,})")), "null");
  EXPECT_EQ(to_json_text(stored_value_or_null(R"({"option":"B"})")), R"({"option":"B"})");
}

// A plain value keeps the later of two equal keys, whereas a record refuses the repeat even when
// both values are the same, as with kind "k" twice.
TEST(StoredColumns, RepeatedKeysFailOnlyInsideRecords) {
  EXPECT_EQ(decode_stored_json<Json>(R"({"a":1,"a":2})").value(), Json::parse(R"({"a":2})"));
  EXPECT_EQ(decode_stored_json<std::vector<Question>>(R"([{"id":"a","text":"T","kind":"k","kind":"k"}])").error(),
            "duplicate field `kind`");
}

}  // namespace
}  // namespace ardel
