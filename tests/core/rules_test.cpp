// The component's own rules: where credentials may go, effort budgets, prices, blocks.

#include <gtest/gtest.h>

#include "core/core.hpp"

namespace ardel::core {
namespace {

// Plain http is accepted only when the host itself is loopback, whatever the port or path. A name
// and password in the address are refused even with https.
TEST(CredentialUrl, HttpsAnywhereAndPlainHttpOnlyToLoopback) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://api.ardel.app", true},
      {"https://api.ardel.app:8443/v1/messages", true},
      {"http://127.0.0.1:8080", true},
      {"http://127.10.0.3/x", true},
      {"http://localhost:9", true},
      {"http://[::1]:9/v1", true},
      {"http://api.ardel.app", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://10.0.0.1", false},
      {"ftp://127.0.0.1/x", false},
      {"", false},
      {"api.ardel.app", false},
      {"https://user:pw@api.ardel.app", false},
      {"file:///etc/passwd", false},
  };
  for (const auto& [url, allowed] : cases) {
    auto verdict = check_credential_url(url);
    EXPECT_EQ(verdict.has_value(), allowed) << url;
    if (!allowed && !verdict) {
      // Every refusal has to mention https, including those for an empty string or an address
      // without a scheme, so that the reader learns what is accepted.
      EXPECT_NE(verdict.error().find("https"), std::string::npos) << verdict.error();
    }
  }
}

TEST(EffortBudget, LowWithoutThinkingMediumAndHighWithThinkingInsideTheOutput) {
  EXPECT_EQ(budget_for_effort("low").thinking_tokens, 0);
  // An unknown effort does not fail: it gets zero thinking tokens, as "low" does.
  EXPECT_EQ(budget_for_effort("unheard of").thinking_tokens, 0);
  for (const char* effort : {"medium", "high"}) {
    const OutputBudget budget = budget_for_effort(effort);
    EXPECT_GT(budget.thinking_tokens, 1023) << effort;  // the provider's smallest thinking budget
    // Thinking tokens are spent out of max_tokens, so an equal budget would leave no room for the
    // answer itself.
    EXPECT_LT(budget.thinking_tokens, budget.max_tokens) << effort;
  }
  EXPECT_LT(budget_for_effort("medium").max_tokens, budget_for_effort("high").max_tokens);
}

// Ties three constants together: raising a budget, shortening the deadline or lowering the assumed
// rate can each break this test.
TEST(EffortBudget, EachEffortsLargestAnswerFitsTheRequestsDeadlineAtTheSlowestRate) {
  const auto deadline = std::chrono::duration_cast<std::chrono::seconds>(kRequestDeadline).count();
  for (const char* effort : {"low", "medium", "high"}) {
    // The division drops the fraction, yet the check stays exact: a rounded-down value below a
    // whole number of seconds means the unrounded time is below it too.
    const int seconds = budget_for_effort(effort).max_tokens / kSlowestTokensPerSecond;
    EXPECT_LT(seconds, deadline) << effort;
  }
}

TEST(PriceTable, CostsEveryKindOfTokenAndKnowsOnlyItsModels) {
  // The sums below imply prices per million tokens of 3.00, 15.00, 0.30 and 3.75 for the first
  // model, in field order. For example, 100,000 tokens at 15.00 cost 1.50. The second model costs
  // a third of that for each kind.
  const TokenUsage usage{1'000'000, 100'000, 2'000'000, 400'000};
  // 3.00 + 1.50 + 0.60 + 1.50
  EXPECT_NEAR(*call_cost_usd("claude-sonnet-5-5", usage), 6.6, 1e-9);
  // 1.00 + 0.50 + 0.20 + 0.50
  EXPECT_NEAR(*call_cost_usd("claude-haiku-5-5", usage), 2.2, 1e-9);
  // No usage gives a price of zero, which is a present value; an unknown model gives no value at
  // all. Callers must keep the two apart.
  EXPECT_EQ(call_cost_usd("claude-sonnet-5-5", {}), 0.0);
  EXPECT_FALSE(call_cost_usd("some-other-model", usage));
}

Json lesson_with(Json blocks) { return {{"id", "l1"}, {"title", "Limits"}, {"blocks", std::move(blocks)}}; }

// Starts from two valid blocks and changes copies of them one detail at a time, so each fault has
// a single cause.
TEST(BlockContract, LessonDocumentsWithinTheContractPassAndFaultsAreNamed) {
  const Json quiz = {{"type", "quiz"},
                     {"id", "q1"},
                     {"mode", "check"},
                     {"question", "2+2?"},
                     {"choices", {{{"id", "A"}, {"text", "4"}}, {{"id", "B"}, {"text", "5"}}}},
                     {"answer", "A"},
                     {"lookAgain", "Count again."}};
  const Json explanation = {{"type", "explanation"}, {"id", "e1"}, {"body", "Limits describe approach."}};
  EXPECT_FALSE(lesson_document_fault(lesson_with({explanation, quiz})));

  // Holds 41 blocks, e0 to e40. The table uses the first 40 as the largest lesson that passes and
  // all 41 as the smallest that is too long.
  Json forty = Json::array();
  for (int i = 0; i < 41; ++i)
    forty.push_back({{"type", "explanation"}, {"id", "e" + std::to_string(i)}, {"body", "x"}});
  Json wrong_answer = quiz;
  wrong_answer["answer"] = "C";
  Json long_body = explanation;
  long_body["body"] = std::string(6001, 'a');
  Json emoji_body = explanation;  // 3000 emoji are 6000 UTF-16 units: still within
  std::string emoji;
  // Each emoji takes four bytes in UTF-8, so the body is 12,000 bytes long. A limit counted in
  // bytes would refuse it.
  for (int i = 0; i < 3000; ++i) emoji += "\xF0\x9F\x98\x80";
  emoji_body["body"] = emoji;
  // The range under `x` has one number where two are needed; the curve itself is left plain so
  // that only the range is at fault.
  Json plot = {
      {"type", "diagram"}, {"id", "d1"}, {"kind", "plot"}, {"plot", {{"x", {0}}, {"curves", {{{"expr", "x"}}}}}}};
  Json source = {{"type", "source"}, {"id", "s1"},      {"kind", "web"},
                 {"title", "t"},     {"citation", "c"}, {"url", "not a url"}};

  // Each pair is a lesson and a fragment of the message it must produce. An empty fragment means
  // the lesson must pass.
  const std::vector<std::pair<Json, std::string>> faults = {
      {lesson_with(Json::array()), "`blocks` must have 1 to 40"},
      {lesson_with(std::vector<Json>(forty.begin(), forty.begin() + 40)), ""},
      {lesson_with(forty), "`blocks` must have 1 to 40"},
      {lesson_with({wrong_answer}), "`answer` must be the id of one of its choices"},
      {lesson_with({long_body}), "`body` must have 1 to 6000 characters, not 6001"},
      {lesson_with({emoji_body}), ""},
      {lesson_with({plot}), "`x` must be two numbers"},
      {lesson_with({source}), "`url` must be an absolute address"},
      {lesson_with({explanation, explanation}), "block ids must differ"},
      {lesson_with({{{"type", "poem"}, {"id", "p1"}}}), "`type` must be one of"},
      {Json{{"title", "No id"}, {"blocks", {explanation}}}, "the lesson has no `id`"},
  };
  for (const auto& [lesson, expected] : faults) {
    auto fault = lesson_document_fault(lesson);
    if (expected.empty()) {
      EXPECT_FALSE(fault) << *fault;
    } else {
      // Stops the test here when no fault was found, because the next line dereferences it.
      ASSERT_TRUE(fault) << expected;
      EXPECT_NE(fault->find(expected), std::string::npos) << *fault;
    }
  }
}

// A board id is the item key, a hyphen and a non-empty suffix that has no hyphen of its own.
TEST(BlockContract, BoardBlockIdsCarryTheItemKey) {
  auto card = [](const std::string& id) {
    return Json{{"type", "flashcard"}, {"id", id}, {"front", "f"}, {"back", "b"}};
  };
  EXPECT_FALSE(board_blocks_fault(Json::array({card("s7-3-f1"), card("s7-3-f2")}), "s7-3"));
  // A board may have no blocks, whereas a lesson needs at least one.
  EXPECT_FALSE(board_blocks_fault(Json::array(), "s7-3"));
  // Each id breaks the rule differently: no key, another item's key, an empty suffix, a hyphen in
  // the suffix, and a key that merely starts with the same characters (s7-30 against s7-3).
  for (const char* id : {"f1", "s7-4-f1", "s7-3-", "s7-3-f-1", "s7-30-f1"})
    EXPECT_TRUE(board_blocks_fault(Json::array({card(id)}), "s7-3")) << id;
}

}  // namespace
}  // namespace ardel::core
