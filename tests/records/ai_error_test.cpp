// Command errors as the page receives them.

#include <gtest/gtest.h>

#include "records/records.hpp"

namespace ardel {
namespace {

// Leaves route, error, output tokens and both cache counts unset, so the writer test also shows
// their defaults: null for the first two, 0 for the counts. The cost is set to 0.0, which is
// written as 0.0 and not as null.
CallRecord sample_call() {
  CallRecord call;
  call.provider_id = "ardel";
  call.model = "m";
  call.mode = "chat";
  call.input_tokens = 10;
  call.cost_usd = 0.0;
  call.latency_ms = 5;
  call.ok = true;
  return call;
}

TEST(AiErrorToIpc, SendsOnlyKindAndMessage) {
  AiError error = new_ai_error("server", "The AI component stopped unexpectedly. Try again.");
  // Three calls are attached so that the exact match below proves none of them reaches the page.
  error.calls = {sample_call(), sample_call(), sample_call()};
  EXPECT_EQ(ai_error_to_ipc(std::move(error)),
            R"({"kind":"server","message":"The AI component stopped unexpectedly. Try again."})");
}

TEST(AiErrorToIpc, OutsideTextNeverBreaksTheAnswer) {
  // 0xC0 can't occur in valid UTF-8. It comes out as U+FFFD, the bytes EF BF BD, while the quotes
  // around byte gain backslashes.
  EXPECT_EQ(ai_error_to_ipc(new_ai_error_owned("rate_limit", "bad \xC0 \"byte\"")),
            "{\"kind\":\"rate_limit\",\"message\":\"bad \xEF\xBF\xBD \\\"byte\\\"\"}");
}

TEST(AiErrorToIpc, PlainTextIsAJsonString) {
  EXPECT_EQ(text_error_to_ipc("No such course"), R"("No such course")");
  // The input holds a real line break; the raw literal expects a backslash followed by n.
  EXPECT_EQ(text_error_to_ipc("line\n\"q\""), R"("line\n\"q\"")");
}

TEST(CallRecordWriter, WritesEveryKeyInFieldOrder) {
  EXPECT_EQ(to_json_text(OrderedJson(sample_call())),
            R"({"route":null,"providerId":"ardel","model":"m","mode":"chat","inputTokens":10,)"
            R"("outputTokens":0,"cacheReadTokens":0,"cacheWriteTokens":0,"costUsd":0.0,)"
            R"("latencyMs":5,"ok":true,"error":null})");
}

}  // namespace
}  // namespace ardel
