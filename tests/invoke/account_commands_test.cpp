// The account commands through the headless runner, against the scripted AI component.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "invoke/invoke_session.hpp"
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
    // dump() without an indent escapes line breaks inside strings, so each call stays on one line.
    // Its place in `calls`, counted from 0, is therefore the number its answer carries.
    for (const Json& call : calls) input += call.dump() + "\n";
    const auto result = run_invoke(
        home, input,
        {"--ai-component", component.value_or(StandIn::executable()).string(), "--credential-store", "memory"});
    EXPECT_EQ(result.status, 0) << result.errors;
    std::map<int, Json> answers;
    for (const std::string& line : result.lines) {
      Json parsed = Json::parse(line);
      // Lines without a number, such as the shell effects printed at setup, are left out. If a
      // number came twice, the later line would replace the earlier one. A missing answer shows up
      // when the test's at() throws.
      if (parsed.contains("seq")) answers[parsed["seq"].get<int>()] = parsed;
    }
    return answers;
  }
  static Json ok(int seq, Json value) { return {{"seq", seq}, {"ok", std::move(value)}}; }
  // Builds the error form that has a kind and a message. Some refusals carry a plain string under
  // `err` instead, and those can't be compared through this helper.
  static Json err(int seq, std::string kind, std::string message) {
    return {{"seq", seq}, {"err", {{"kind", std::move(kind)}, {"message", std::move(message)}}}};
  }

  TempHome home;
  std::unique_ptr<StandIn> standin;
};

TEST_F(AccountCommandsTest, SignedOutStudentSignsInAndSendsFeedback) {
  // The token that authVerify hands out is the one the account rule names in its params, so the
  // two must be changed together.
  const Json rules = {
      {{"method", "authStart"}, {"result", nullptr}},
      {{"method", "authVerify"}, {"delayMs", 50}, {"result", {{"token", "tok-1"}}}},
      {{"method", "account"}, {"params", {{"token", "tok-1"}}}, {"result", {{"email", "sam@example.org"}}}},
      {{"method", "feedback"}, {"result", nullptr}},
  };
  // The order of the calls is part of the test. Call 1 comes before the sign-in, and call 5
  // repeats it afterwards with text in `seconds`, so the two errors tell a missing sign-in from an
  // unusable argument.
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
  // Being signed out is a normal state for account_status: it answers null, not an error.
  EXPECT_EQ(answers.at(0), ok(0, nullptr));
  EXPECT_EQ(answers.at(1), err(1, "auth", "Sign in to use voice typing."));
  EXPECT_EQ(answers.at(2), ok(2, nullptr));
  EXPECT_EQ(answers.at(3), ok(3, {{"email", "sam@example.org"}}));
  EXPECT_EQ(answers.at(4), ok(4, nullptr));
  // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
  // wording after the colon open. The error must be a plain string here, since get<std::string>()
  // throws on an object.
  EXPECT_EQ(answers.at(5)["err"].get<std::string>().rfind("invalid args `seconds` for command `transcribe`: ", 0),
            0u)
      << answers.at(5);

  const auto requests = standin->requests();
  const auto feedback = std::find_if(requests.begin(), requests.end(),
                                     [](const Json& request) { return request["method"] == "feedback"; });
  ASSERT_NE(feedback, requests.end());
  // The call gave no `meta`; the component is expected to see it as null.
  EXPECT_EQ((*feedback)["params"]["meta"], nullptr);
  EXPECT_EQ((*feedback)["params"]["text"], "Board froze");
}

// A lone surrogate escape in a command's arguments reads as U+FFFD: the call goes through
// with every argument it was given.
TEST_F(AccountCommandsTest, ALoneSurrogateInArgumentsReadsAsTheReplacementCharacter) {
  standin = std::make_unique<StandIn>(home, Json{{"rules", {{{"method", "feedback"}, {"result", nullptr}}}}});
  // The line is written by hand because run() takes Json values, and nlohmann::json neither parses
  // a lone surrogate escape nor dumps one. In the raw string the escapes stay as typed, so it is
  // the runner that has to decode them.
  const std::string input = R"({"cmd":"send_feedback","args":{"kind":"bug","text":"Board \ud800froze \udc00"}})"
                            "\n";
  const auto result =
      run_invoke(home, input, {"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
  EXPECT_EQ(result.status, 0) << result.errors;
  ASSERT_EQ(result.lines.size(), 1u) << result.errors;
  EXPECT_EQ(Json::parse(result.lines[0]), ok(0, nullptr));
  const auto requests = standin->requests();
  const auto feedback = std::find_if(requests.begin(), requests.end(),
                                     [](const Json& request) { return request["method"] == "feedback"; });
  ASSERT_NE(feedback, requests.end());
  EXPECT_EQ((*feedback)["params"]["text"], "Board \uFFFDfroze \uFFFD");
  EXPECT_EQ((*feedback)["params"]["kind"], "bug");
}

TEST_F(AccountCommandsTest, SignOutIgnoresTheServiceAndAMissingComponentIsAnErrorValue) {
  // The only rule answers signOut with a network error, yet the command must still answer null.
  const auto signed_out = run({{{"method", "signOut"}, {"error", {{"kind", "network"}, {"message", "offline"}}}}},
                              {{{"cmd", "account_sign_out"}}});
  EXPECT_EQ(signed_out.at(0), ok(0, nullptr));

  // No rules are needed, as the runner is pointed at a path where no program exists. run() also
  // expects exit status 0, so the failure has to arrive as an answer and not end the runner.
  const auto missing = run(Json::array(), {{{"cmd", "account_start"}, {"args", {{"email", "a@b"}}}}},
                           home.root() / "no-such-component");
  ASSERT_TRUE(missing.at(0).contains("err")) << missing.at(0);
  EXPECT_EQ(missing.at(0)["err"]["kind"], "server");
}

// The system keychain out of reach: signing in keeps the token in memory for the run, says
// so once, and signing out forgets it.
class NoKeyringTest : public ::testing::Test {
 protected:
  // Runs `calls` one after another, each waiting for the answer of the one before, with
  // the stand-in answering from `rules` and the system keychain; the answers in order.
  std::vector<Json> run_with_system_keychain(const Json& rules, const std::vector<Json>& calls) {
    standin = std::make_unique<StandIn>(home, Json{{"rules", rules}});
    // No credential store is named, which selects the system keychain. The child gets this
    // process's environment, so a bus address set by a test before this point reaches it.
    InvokeSession session({"--ai-component", StandIn::executable().string()});
    EXPECT_TRUE(session.started());
    std::vector<Json> answers;
    for (const Json& call : calls) {
      const auto answer = session.answer(session.send(call));
      // An error or a missing answer becomes a descriptive string. It can't be mistaken for an
      // expected null or object, and the failed comparison prints what really came.
      answers.push_back(answer ? answer->value("ok", Json("no ok: " + answer->dump())) : Json("no answer"));
    }
    // Finishing here ends the runner before home_holds() searches the files, so whatever it writes
    // on its way out is searched too.
    EXPECT_EQ(session.finish(), 0);
    return answers;
  }

  // Whether any file under the test's home folder holds `text`.
  bool home_holds(const std::string& text) const {
    for (const auto& item : std::filesystem::recursive_directory_iterator(home.home())) {
      if (!item.is_regular_file()) continue;
      std::ifstream in(item.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // The shared body of both tests below, which differ only in how the keychain is put out of
  // reach.
  void signs_in_for_this_run_only() {
    const Json rules = {
        {{"method", "authVerify"}, {"result", {{"token", "tok-memory-7"}}}},
        {{"method", "account"},
         {"params", {{"token", "tok-memory-7"}}},
         {"result", {{"email", "sam@example.org"}}}},
        {{"method", "signOut"}, {"result", nullptr}},
    };
    const Json verify = {{"cmd", "account_verify"}, {"args", {{"email", "sam@example.org"}, {"code", "123456"}}}};
    // The second verify is there to show that the notice is not repeated, and the last status to
    // show that the token is gone.
    const auto answers = run_with_system_keychain(rules, {
                                                             {{"cmd", "account_status"}},
                                                             verify,
                                                             {{"cmd", "account_status"}},
                                                             verify,
                                                             {{"cmd", "account_sign_out"}},
                                                             {{"cmd", "account_status"}},
                                                         });
    ASSERT_EQ(answers.size(), 6u);
    EXPECT_EQ(answers[0], nullptr);
    EXPECT_EQ(answers[1],
              (Json{{"email", "sam@example.org"},
                    {"notice", "No keyring was found, so Ardel will ask you to sign in again next time."}}));
    // The comparison is exact, so a notice repeated here would fail the test.
    EXPECT_EQ(answers[2], (Json{{"email", "sam@example.org"}}));
    EXPECT_EQ(answers[3], (Json{{"email", "sam@example.org"}})) << "told once a run";
    EXPECT_EQ(answers[4], nullptr);
    EXPECT_EQ(answers[5], nullptr) << "signing out forgets the memory copy";

    const auto requests = standin->requests();
    const auto sign_out = std::find_if(requests.begin(), requests.end(),
                                       [](const Json& request) { return request["method"] == "signOut"; });
    ASSERT_NE(sign_out, requests.end());
    // Signing out must still hand the service the token that was held only in memory.
    EXPECT_EQ((*sign_out)["params"]["token"], "tok-memory-7");
    // Of the six calls, the two verifies and the status between them account for the three
    // requests. The first and last status have no token to ask with.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const Json& request) { return request["method"] == "account"; }),
              3)
        << "the last status asks nothing";
    EXPECT_FALSE(home_holds("tok-memory-7")) << "the token never reaches a file";
  }

  TempHome home;
  std::unique_ptr<StandIn> standin;
};

TEST_F(NoKeyringTest, NoSessionBus) {
  const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // The value is copied because setenv may invalidate the pointer getenv returned. An unset
  // variable is kept apart from an empty one, so that it can be unset again.
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.root() / "no-bus").string()).c_str(), 1);
  signs_in_for_this_run_only();
  // A failed ASSERT inside the helper returns only from the helper, so control still comes back
  // here and later tests get their own bus address back.
  if (saved)
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  else
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TEST_F(NoKeyringTest, SessionBusWithoutSecretService) {
  const char* bare = std::getenv("ARDEL_BARE_BUS");
  // The null check must come first, since a string_view can't be built from a null pointer.
  // GTEST_SKIP returns from the test, so the sign-in doesn't run on an ordinary bus.
  if (bare == nullptr || std::string_view(bare) != "1")
    GTEST_SKIP() << "Needs a bus without a Secret Service: run through tests/invoke/with_bare_bus.sh.";
  signs_in_for_this_run_only();
}

}  // namespace
}  // namespace ardel::testing
