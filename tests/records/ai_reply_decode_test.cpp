// Decoding the AI component's reply records: model calls, error replies, accounts.

#include <gtest/gtest.h>

#include "decode_cases.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

using testing::DecodeCase;
using testing::expect_decodes;
using testing::from_value;

// Builds the expected record for JSON made with CALL_FIELDS. The parameters are the four fields
// that the macro leaves out; the fixed values repeat the macro's, so a change to one needs the
// same change in the other.
CallRecord call(std::optional<std::string> route, std::int64_t input_tokens, std::optional<double> cost,
                std::optional<std::string> error) {
  // Filled by position: 20, 3 and 4 are the output, cache read and cache write tokens, and 812 is
  // the latency. Swapping integer fields in CallRecord would still compile but put these values in
  // the wrong places.
  return CallRecord{std::move(route), "ardel", "m1", "chat", input_tokens, 20, 3, 4, cost, 812, true,
                    std::move(error)};
}

// Joined to its neighbours as adjacent string literals. It has no comma at either end, so a case
// writes its own keys with a trailing comma before it and the closing brace after it. Cases that
// need one of these keys missing or wrong spell out the whole record instead.
#define CALL_FIELDS                                                       \
  R"("providerId":"ardel","model":"m1","mode":"chat","outputTokens":20,)" \
  R"("cacheReadTokens":3,"cacheWriteTokens":4,"latencyMs":812,"ok":true)"

// A case expects either the decoded list or the exact error text. One bad record refuses the whole
// list, as with 812.5 in the second of three. Wrong types are met in byte order of the keys: with
// mode 5 and latencyMs null, the null is reported, since "latencyMs" sorts before "mode". Missing
// fields are reported in field order instead: without model and ok, the error names model.
TEST(CallRecordsFromJson, Cases) {
  using Calls = std::vector<CallRecord>;
  // Integers widen to reals but not the reverse: a costUsd of 0 gives 0.0, while inputTokens of
  // 12.0 or 1e3 is refused, the latter printed as 1000.0. The value 18446744073709551615 is 2^64 -
  // 1, above the signed 64-bit limit, and is refused rather than wrapped. A record may also be an
  // array of exactly twelve values: eleven and thirteen fail with different texts, and an empty
  // one reports length 1, not 0.
  expect_decodes<Calls>(
      {
          {"every_field", R"([{"route":"judge","inputTokens":10,"costUsd":0.25,"error":"x",)" CALL_FIELDS "}]",
           Calls{call("judge", 10, 0.25, "x")}},
          {"absent_optionals", R"([{"route":null,"inputTokens":10,)" CALL_FIELDS "}]",
           Calls{call(std::nullopt, 10, std::nullopt, std::nullopt)}},
          {"integer_cost_is_real", R"([{"inputTokens":10,"costUsd":0,)" CALL_FIELDS "}]",
           Calls{call(std::nullopt, 10, 0.0, std::nullopt)}},
          {"negative_tokens_taken", R"([{"inputTokens":-5,"unknown":{"a":[1]},)" CALL_FIELDS "}]",
           Calls{call(std::nullopt, -5, std::nullopt, std::nullopt)}},
          {"empty_list", "[]", Calls{}},
          {"positional_twelve", R"([[null,"ardel","m1","chat",10,20,3,4,null,812,true,null]])",
           Calls{call(std::nullopt, 10, std::nullopt, std::nullopt)}},
          {"beyond_signed_range", R"([{"inputTokens":18446744073709551615,)" CALL_FIELDS "}]",
           "invalid value: integer `18446744073709551615`, expected i64"},
          {"fraction_in_second_of_three",
           R"([{"inputTokens":1,)" CALL_FIELDS R"(},{"inputTokens":1,"latencyMs":812.5,)"
           R"("providerId":"a","model":"m","mode":"c","outputTokens":1,"cacheReadTokens":1,)"
           R"("cacheWriteTokens":1,"ok":true},{"inputTokens":1,)" CALL_FIELDS "}]",
           "invalid type: floating point `812.5`, expected i64"},
          {"whole_real_is_not_integer", R"([{"inputTokens":12.0,)" CALL_FIELDS "}]",
           "invalid type: floating point `12.0`, expected i64"},
          {"exponent_is_not_integer", R"([{"inputTokens":1e3,)" CALL_FIELDS "}]",
           "invalid type: floating point `1000.0`, expected i64"},
          {"missing_cache_write",
           R"([{"providerId":"a","model":"m","mode":"c","inputTokens":1,"outputTokens":1,)"
           R"("cacheReadTokens":1,"latencyMs":1,"ok":true}])",
           "missing field `cacheWriteTokens`"},
          {"first_missing_in_field_order",
           R"([{"providerId":"a","mode":"c","inputTokens":1,"outputTokens":1,)"
           R"("cacheReadTokens":1,"cacheWriteTokens":1,"latencyMs":1}])",
           "missing field `model`"},
          {"keys_examined_in_byte_order",
           R"([{"mode":5,"latencyMs":null,"providerId":"a","model":"m","inputTokens":1,)"
           R"("outputTokens":1,"cacheReadTokens":1,"cacheWriteTokens":1,"ok":true}])",
           "invalid type: null, expected i64"},
          {"cost_of_wrong_type", R"([{"inputTokens":1,"costUsd":"free",)" CALL_FIELDS "}]",
           "invalid type: string \"free\", expected f64"},
          {"ok_of_wrong_type",
           R"([{"providerId":"a","model":"m","mode":"c","inputTokens":1,"outputTokens":1,)"
           R"("cacheReadTokens":1,"cacheWriteTokens":1,"latencyMs":1,"ok":1}])",
           "invalid type: integer `1`, expected a boolean"},
          {"not_a_list", "{}", "invalid type: map, expected a sequence"},
          {"null_is_not_a_list", "null", "invalid type: null, expected a sequence"},
          {"element_not_a_record", R"(["x"])", "invalid type: string \"x\", expected struct CallRecord"},
          {"empty_positional_reports_one", "[[]]",
           "invalid length 1, expected struct CallRecord with 12 elements"},
          {"short_positional", R"([[null,"a","m","c",1,1,1,1,null,1,true]])",
           "invalid length 11, expected struct CallRecord with 12 elements"},
          {"long_positional", R"([[null,"a","m","c",1,1,1,1,null,1,true,null,0]])",
           "invalid length 13, expected fewer elements in array"},
      },
      from_value<Calls>(call_records_from_json));
}

// Kind is taken as free text. Calls may be left out, in an object or as the third array element,
// and then the list is empty; an explicit null is still an error.
TEST(AiErrorFromJson, Cases) {
  // When a key repeats, the last value wins: kind "a" and later "b" gives "b". A bad call inside
  // calls fails the whole error record, and {"ok":true} is reported by its first missing required
  // field, providerId, because route is optional.
  expect_decodes<AiError>(
      {
          {"kind_outside_the_table", R"({"kind":"rate_limit","message":"Slow down"})",
           AiError{"rate_limit", "Slow down", {}}},
          {"with_calls", R"({"calls":[{"inputTokens":10,)" CALL_FIELDS R"(}],"kind":"server","message":"m"})",
           AiError{"server", "m", {call(std::nullopt, 10, std::nullopt, std::nullopt)}}},
          {"repeated_key_keeps_later", R"({"kind":"a","message":"m","kind":"b"})", AiError{"b", "m", {}}},
          {"two_element_array", R"(["auth","Sign in"])", AiError{"auth", "Sign in", {}}},
          {"three_element_array", R"(["auth","Sign in",[]])", AiError{"auth", "Sign in", {}}},
          {"one_element_array", R"(["auth"])", "invalid length 1, expected struct AiError with 3 elements"},
          {"empty_array", "[]", "invalid length 0, expected struct AiError with 3 elements"},
          {"calls_null", R"({"kind":"k","message":"m","calls":null})", "invalid type: null, expected a sequence"},
          {"bad_call_fails_all", R"({"kind":"k","message":"m","calls":[{"ok":true}]})",
           "missing field `providerId`"},
          {"plain_string", R"("boom")", "invalid type: string \"boom\", expected struct AiError"},
          {"null", "null", "invalid type: null, expected struct AiError"},
          {"message_missing", R"({"kind":"k"})", "missing field `message`"},
      },
      from_value<AiError>(ai_error_from_json));
}

// Only email is read, from an object or from a one-element array; plan and seats are passed over
// whatever their types.
TEST(AccountFromJson, Cases) {
  // Null and true fail on their type before a field is looked for, while an object without email
  // names the field and an empty array reports its length.
  expect_decodes<Account>(
      {
          {"other_keys_ignored", R"({"email":"a@b.c","plan":"pro","seats":[1]})", Account{"a@b.c"}},
          {"positional", R"(["a@b.c"])", Account{"a@b.c"}},
          {"null", "null", "invalid type: null, expected struct Account"},
          {"email_missing", R"({"mail":"a@b.c"})", "missing field `email`"},
          {"empty_positional", "[]", "invalid length 0, expected struct Account with 1 element"},
          {"boolean", "true", "invalid type: boolean `true`, expected struct Account"},
      },
      from_value<Account>(account_from_json));
}

#undef CALL_FIELDS

}  // namespace
}  // namespace ardel
