// The account commands through the headless runner, against the scripted AI component.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "invoke/run_invoke.hpp"
#include "support/standin.hpp"

namespace ardel::testing {
namespace {

using Json = nlohmann::json;

class AccountCommandsTest : public ::testing::Test {
 protected:
  // Runs `calls` (one JSON line each) with the stand-in answering from `rules` and the
  // token kept in memory; the answers by their sequence number.
  std::map<int, Json> run(const Json& rules, const std::vector<Json>& calls,
                          const std::optional<std::filesystem::path>& component = std::nullopt) {
    standin = std::make_unique<StandIn>(home, Json{{"rules", rules}});
    std::string input;
    for (const Json& call : calls) input += call.dump() + "\n";
    const auto result = run_invoke(
        home, input,
        {"--ai-component", component.value_or(StandIn::executable()).string(), "--credential-store", "memory"});
    EXPECT_EQ(result.status, 0) << result.errors;
    std::map<int, Json> answers;
    for (const std::string& line : result.lines) {
      Json parsed = Json::parse(line);
      if (parsed.contains("seq")) answers[parsed["seq"].get<int>()] = parsed;
    }
    return answers;
  }
  static Json ok(int seq, Json value) { return {{"seq", seq}, {"ok", std::move(value)}}; }
  static Json err(int seq, std::string kind, std::string message) {
    return {{"seq", seq}, {"err", {{"kind", std::move(kind)}, {"message", std::move(message)}}}};
  }

  TempHome home;
  std::unique_ptr<StandIn> standin;
};

TEST_F(AccountCommandsTest, SignedOutStudentSignsInAndSendsFeedback) {
  const Json rules = {
      {{"method", "authStart"}, {"result", nullptr}},
      {{"method", "authVerify"}, {"delayMs", 50}, {"result", {{"token", "tok-1"}}}},
      {{"method", "account"}, {"params", {{"token", "tok-1"}}}, {"result", {{"email", "sam@example.org"}}}},
      {{"method", "feedback"}, {"result", nullptr}},
  };
  const auto answers =
      run(rules,
          {
              {{"cmd", "account_status"}},
              {{"cmd", "transcribe"}, {"args", {{"audio", "AAAA"}, {"mime", "audio/webm"}, {"seconds", 1.5}}}},
              {{"cmd", "account_start"}, {"args", {{"email", "sam@example.org"}}}},
              {{"cmd", "account_verify"}, {"args", {{"email", "sam@example.org"}, {"code", "123456"}}}},
              {{"cmd", "send_feedback"}, {"args", {{"kind", "bug"}, {"text", "Board froze"}}}},
              {{"cmd", "transcribe"}, {"args", {{"audio", "AAAA"}, {"mime", "audio/webm"}, {"seconds", "long"}}}},
          });
  EXPECT_EQ(answers.at(0), ok(0, nullptr));
  EXPECT_EQ(answers.at(1), err(1, "auth", "Sign in to use voice typing."));
  EXPECT_EQ(answers.at(2), ok(2, nullptr));
  EXPECT_EQ(answers.at(3), ok(3, {{"email", "sam@example.org"}}));
  EXPECT_EQ(answers.at(4), ok(4, nullptr));
  EXPECT_EQ(answers.at(5)["err"].get<std::string>().rfind("invalid args `seconds` for command `transcribe`: ", 0),
            0u)
      << answers.at(5);

  const auto requests = standin->requests();
  const auto feedback = std::find_if(requests.begin(), requests.end(),
                                     [](const Json& request) { return request["method"] == "feedback"; });
  ASSERT_NE(feedback, requests.end());
  EXPECT_EQ((*feedback)["params"]["meta"], nullptr);
  EXPECT_EQ((*feedback)["params"]["text"], "Board froze");
}

TEST_F(AccountCommandsTest, SignOutIgnoresTheServiceAndAMissingComponentIsAnErrorValue) {
  const auto signed_out = run({{{"method", "signOut"}, {"error", {{"kind", "network"}, {"message", "offline"}}}}},
                              {{{"cmd", "account_sign_out"}}});
  EXPECT_EQ(signed_out.at(0), ok(0, nullptr));

  const auto missing = run(Json::array(), {{{"cmd", "account_start"}, {"args", {{"email", "a@b"}}}}},
                           home.root() / "no-such-component");
  ASSERT_TRUE(missing.at(0).contains("err")) << missing.at(0);
  EXPECT_EQ(missing.at(0)["err"]["kind"], "server");
}

}  // namespace
}  // namespace ardel::testing
