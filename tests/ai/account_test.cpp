// Sign-in, account status, sign-out, feedback and transcription against the stand-in.

#include "ai/link_fixture.hpp"

namespace ardel::testing {
namespace {

using Operation = MemoryCredentialStore::Operation;

// The tests compare the decoded account with one built from the address alone, so the extra "plan"
// key must not make decoding fail.
const Json kAccount = {{"email", "sam@example.org"}, {"plan", "free"}};
const std::string kApi(kBuiltinApiUrl);

class AccountTest : public ::testing::Test {
 protected:
  // A link to the stand-in answering from `rules`; `component` replaces the stand-in.
  void start(Json rules, std::optional<std::filesystem::path> component = std::nullopt) {
    standin = std::make_unique<StandIn>(home, Json{{"rules", std::move(rules)}});
    AiOptions options = standin_options();
    auto memory = std::make_unique<MemoryCredentialStore>();
    // `ai` ends up owning the store. Moving the unique_ptr leaves the object where it is, so
    // `store` stays valid for as long as `ai` lives, and a test can fail operations of the very
    // store the link uses.
    store = memory.get();
    options.credentials = std::move(memory);
    if (component) options.component = *component;
    ai = std::make_unique<AiProcess>(std::move(options));
  }
  void sign_in(const std::string& token = "tok-old") {
    ASSERT_TRUE(save_session_key(*store, kSessionUser, token));
  }
  // None means that no token is stored. The value is taken without a check, so this is not for use
  // while reads are set to fail.
  std::optional<std::string> token() { return read_session_key(*store).value(); }
  std::vector<Json> requests() { return standin->requests(); }
  std::filesystem::path missing() { return home.root() / "absent-component"; }

  TempHome home;
  Workers workers;
  std::unique_ptr<StandIn> standin;
  MemoryCredentialStore* store = nullptr;
  std::unique_ptr<AiProcess> ai;
};

// The first request is made signed out and carries an explicit null; the second follows sign_in().
// A result with nothing but an unknown key still counts as success.
TEST_F(AccountTest, StartSendsTheAddressBesideTheCurrentTokenOrNull) {
  start({{{"method", "authStart"}, {"result", {{"ignored", true}}}}});
  ASSERT_TRUE(workers.run(account_start(*ai, "sam@example.org")));
  sign_in();
  ASSERT_TRUE(workers.run(account_start(*ai, "sam@example.org")));
  auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["params"], Json({{"api", kApi}, {"email", "sam@example.org"}, {"token", nullptr}}));
  EXPECT_EQ(sent[1]["params"], Json({{"api", kApi}, {"email", "sam@example.org"}, {"token", "tok-old"}}));
}

TEST_F(AccountTest, StartPassesTheComponentsErrorOn) {
  start({{{"error", {{"kind", "rate_limit"}, {"message", "Too many codes."}}}}});
  EXPECT_EQ(workers.run(account_start(*ai, "a@b")).error(), new_ai_error("rate_limit", "Too many codes."));
}

TEST_F(AccountTest, VerifySavesTheTokenAndLoadsTheAccountWithIt) {
  // The account rule matches only params holding "tok-new", so asking with the old token would
  // find no answer.
  start({{{"method", "authVerify"}, {"result", {{"token", "tok-new"}}}},
         {{"method", "account"}, {"params", {{"token", "tok-new"}}}, {"result", kAccount}}});
  sign_in();
  auto account = workers.run(account_verify(*ai, "sam@example.org", "123456"));
  ASSERT_TRUE(account) << account.error().message;
  EXPECT_EQ(account->email, "sam@example.org");
  EXPECT_EQ(token(), "tok-new");
  auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  // The old token still goes out with the code, since the new one exists only once this request is
  // answered.
  EXPECT_EQ(sent[0]["params"],
            Json({{"api", kApi}, {"code", "123456"}, {"email", "sam@example.org"}, {"token", "tok-old"}}));
  EXPECT_EQ(sent[1]["method"], "account");
}

struct VerifyCase {
  const char* name;
  Json rules;
  AiError expected;
  std::optional<std::string> token_after;
};

class VerifyFailureTest : public AccountTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyFailureTest, AnswersTheFailureAndLeavesTheRightToken) {
  start(GetParam().rules);
  EXPECT_EQ(workers.run(account_verify(*ai, "a@b", "1")).error(), GetParam().expected);
  EXPECT_EQ(token(), GetParam().token_after);
}

const Json kVerified = {{"method", "authVerify"}, {"result", {{"token", "tok-new"}}}};

// A failed or unusable verification saves nothing. Once it succeeds, the new token is stored
// before the account is asked for, and it stays through a reply that doesn't decode or a network
// error. In the last case a refusal of kind "auth" deletes it again, and advice to ask for a new
// code replaces the service's "Expired."
INSTANTIATE_TEST_SUITE_P(
    Verify, VerifyFailureTest,
    ::testing::Values(
        VerifyCase{"NumericToken",
                   {{{"method", "authVerify"}, {"result", {{"token", 42}}}}},
                   new_ai_error("server", "Ardel didn't send a sign-in token."),
                   std::nullopt},
        VerifyCase{"ReplyNotAnObject",
                   {{{"method", "authVerify"}, {"result", "tok"}}},
                   new_ai_error("server", "Ardel didn't send a sign-in token."),
                   std::nullopt},
        VerifyCase{"WrongCode",
                   {{{"method", "authVerify"}, {"error", {{"kind", "bad_request"}, {"message", "Wrong code."}}}}},
                   new_ai_error("bad_request", "Wrong code."),
                   std::nullopt},
        VerifyCase{"AccountDoesNotDecode",
                   {kVerified, {{"method", "account"}, {"result", {{"mail", "x"}}}}},
                   new_ai_error("server", "missing field `email`"),
                   "tok-new"},
        VerifyCase{"AccountFailsOtherwise",
                   {kVerified, {{"method", "account"}, {"error", {{"kind", "network"}, {"message", "Offline."}}}}},
                   new_ai_error("network", "Offline."),
                   "tok-new"},
        VerifyCase{"AccountRefusesTheNewToken",
                   {kVerified, {{"method", "account"}, {"error", {{"kind", "auth"}, {"message", "Expired."}}}}},
                   new_ai_error("auth", "The sign-in didn't work. Ask for a new code and try again."),
                   std::nullopt}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(AccountTest, VerifyWhoseTokenCannotBeSavedSaysSo) {
  // There is no account rule: the command must end at the failed save, leaving the earlier token
  // in place.
  start({kVerified});
  sign_in();
  store->fail(Operation::Save, "read-only");
  EXPECT_EQ(workers.run(account_verify(*ai, "a@b", "1")).error(),
            new_ai_error("server", "Couldn't save the key to the system keychain: read-only"));
  EXPECT_EQ(token(), "tok-old");
}

TEST_F(AccountTest, UnreadableKeychainStopsEveryCommandBeforeItsRequest) {
  // This rule would answer whatever is asked, so the empty request list at the end shows that the
  // commands stopped on their own. Sign-out is among them, although it ignores a failure of the
  // service.
  start({{{"result", nullptr}}});
  store->fail(Operation::Read, "locked");
  AiError expected = new_ai_error("server", "Couldn't read the key from the system keychain: locked");
  EXPECT_EQ(workers.run(account_start(*ai, "a@b")).error(), expected);
  EXPECT_EQ(workers.run(account_verify(*ai, "a@b", "1")).error(), expected);
  EXPECT_EQ(workers.run(account_status(*ai)).error(), expected);
  EXPECT_EQ(workers.run(account_sign_out(*ai)).error(), expected);
  EXPECT_EQ(workers.run(send_feedback(*ai, "bug", "x", std::nullopt)).error(), expected);
  EXPECT_EQ(workers.run(transcribe(*ai, "AAAA", "audio/ogg", 1.0)).error(), expected);
  EXPECT_TRUE(requests().empty());
}

TEST_F(AccountTest, StatusWithoutTokenIsNullAndAsksNothing) {
  start({{{"result", kAccount}}});
  EXPECT_EQ(workers.run(account_status(*ai)).value(), std::nullopt);
  EXPECT_TRUE(requests().empty());
}

TEST_F(AccountTest, StatusGivesTheAccountOfTheStoredToken) {
  start({{{"method", "account"}, {"params", {{"api", kApi}, {"token", "tok-old"}}}, {"result", kAccount}}});
  sign_in();
  EXPECT_EQ(workers.run(account_status(*ai)).value(), Account{"sam@example.org"});
}

// An "auth" refusal is not reported as an error: the token is deleted and the answer is the
// signed-out null.
TEST_F(AccountTest, StatusWhoseTokenIsRefusedSignsOut) {
  start({{{"method", "account"}, {"error", {{"kind", "auth"}, {"message", "Expired."}}}}});
  sign_in();
  EXPECT_EQ(workers.run(account_status(*ai)).value(), std::nullopt);
  EXPECT_EQ(token(), std::nullopt);
}

TEST_F(AccountTest, StatusWhoseRefusedTokenCannotBeDeletedSaysSo) {
  start({{{"method", "account"}, {"error", {{"kind", "auth"}, {"message", "Expired."}}}}});
  sign_in();
  store->fail(Operation::Delete, "busy");
  // The store's own message comes through without a prefix, unlike the read and save failures
  // above.
  EXPECT_EQ(workers.run(account_status(*ai)).error(), new_ai_error("server", "busy"));
}

// A failure to reach the service is no verdict on the token, so the token must survive.
TEST_F(AccountTest, StatusWithoutComponentKeepsTheToken) {
  start({}, missing());
  sign_in();
  AiError error = workers.run(account_status(*ai)).error();
  EXPECT_EQ(error.kind, "server");
  EXPECT_TRUE(error.message.starts_with("The AI component is missing.")) << error.message;
  EXPECT_EQ(token(), "tok-old");
}

TEST_F(AccountTest, SignOutDeletesTheTokenWhateverTheServiceSays) {
  // With no component the request to the service cannot even be sent, yet sign-out succeeds and
  // the token goes.
  start({}, missing());
  sign_in();
  EXPECT_TRUE(workers.run(account_sign_out(*ai)));
  EXPECT_EQ(token(), std::nullopt);
}

TEST_F(AccountTest, SignOutWithoutTokenStillTellsTheService) {
  // An empty reply object has neither result nor error and is read as a null result, which counts
  // as success.
  start({{{"method", "signOut"}, {"reply", Json::object()}}});
  EXPECT_TRUE(workers.run(account_sign_out(*ai)));
  auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"], Json({{"api", kApi}, {"token", nullptr}}));
}

TEST_F(AccountTest, SignOutWhoseTokenCannotBeDeletedSaysSo) {
  start({{{"method", "signOut"}, {"result", nullptr}}});
  sign_in();
  // Unlike a failure of the service, a failed deletion is reported, since the token would still be
  // stored.
  store->fail(Operation::Delete, "gone");
  EXPECT_EQ(workers.run(account_sign_out(*ai)).error(), new_ai_error("server", "gone"));
}

TEST_F(AccountTest, FeedbackGoesOutWithNullMetaAndNullTokenWhenSignedOut) {
  start({{{"method", "feedback"}, {"result", nullptr}}});
  ASSERT_TRUE(workers.run(send_feedback(*ai, "bug", "The board froze.", std::nullopt)));
  ASSERT_TRUE(workers.run(send_feedback(*ai, "idea", "More doodles.", Json{{"screen", "board"}})));
  auto sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(
      sent[0]["params"],
      Json({{"api", kApi}, {"kind", "bug"}, {"meta", nullptr}, {"text", "The board froze."}, {"token", nullptr}}));
  EXPECT_EQ(sent[1]["params"]["meta"], Json({{"screen", "board"}}));
}

TEST_F(AccountTest, TranscribeWhileSignedOutAsksToSignInAndStartsNothing) {
  // Had the command tried to start the component, the error would be the missing component's, of
  // kind "server". Getting "auth" shows that the token is checked first.
  start({}, missing());
  EXPECT_EQ(workers.run(transcribe(*ai, "AAAA", "audio/webm", 3.0)).error(),
            new_ai_error("auth", "Sign in to use voice typing."));
}

TEST_F(AccountTest, TranscribeAnswersTheTextOrTheEmptyText) {
  // The `audio` text picks the rule. A `text` that is a number or absent, or a result that is no
  // object, gives the empty text and not an error.
  start({{{"params", {{"audio", "words"}}}, {"result", {{"text", "hello there"}}}},
         {{"params", {{"audio", "numeric"}}}, {"result", {{"text", 7}}}},
         {{"params", {{"audio", "none"}}}, {"result", {{"other", "x"}}}},
         {{"params", {{"audio", "plain"}}}, {"result", "not an object"}}});
  sign_in();
  const std::pair<const char*, const char*> cases[] = {
      {"words", "hello there"}, {"numeric", ""}, {"none", ""}, {"plain", ""}};
  for (const auto& [audio, text] : cases)
    EXPECT_EQ(workers.run(transcribe(*ai, audio, "audio/webm", 1.0)).value(), text) << audio;
}

TEST_F(AccountTest, TranscribeSendsSecondsAsARealAndNonFiniteAsNull) {
  start({{{"result", {{"text", ""}}}}});
  sign_in();
  for (double seconds : {12.5, 12.0, std::numeric_limits<double>::infinity()})
    ASSERT_TRUE(workers.run(transcribe(*ai, "AAAA", "audio/ogg", seconds)));
  // The raw lines are searched because parsed JSON numbers 12 and 12.0 compare equal, which would
  // hide a lost fraction. Infinity has no JSON form and goes out as null.
  auto lines = standin->request_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(R"("seconds":12.5,)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(R"("seconds":12.0,)"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(R"("seconds":null,)"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace ardel::testing
