// The account methods against a mock of the maker's service.

#include "core/core_fixture.hpp"

namespace ardel::testing {
namespace {

// Runs account methods through a CoreProcess and checks both its replies and the HTTP requests
// that reach a mock service. A test first registers an answer under "METHOD /path", then makes the
// call, whose parameters carry the mock's address and the token. The mock's handler looks the
// answer up in the shared map, under the lock, and gives a 404 for a route with no answer.
// Recorded requests then show what was sent, or that nothing was.
class AccountMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_unique<MockHttpServer>([this](const MockRequest& request) {
      std::lock_guard guard(lock);
      auto found = answers.find(request.method + " " + request.path);
      return found == answers.end() ? MockResponse::json({{"error", {{"message", "no such path"}}}}, 404)
                                    : found->second;
    });
    core = std::make_unique<CoreProcess>();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls a core that
    // didn't start.
    ASSERT_TRUE(core->started());
  }
  // Replaces an earlier answer for the same route, which lets a table of cases use one route
  // several times.
  void answer(const std::string& route, MockResponse response) {
    std::lock_guard guard(lock);
    answers[route] = std::move(response);
  }
  // Pass nullptr for a signed-out caller; the token is then present as null, not left out.
  Json context(Json token = "tok-1") const { return {{"api", service->base_url()}, {"token", std::move(token)}}; }
  // Works on its own copy of params, and a key found in both takes its value from more.
  Json with(Json params, const Json& more) const {
    for (const auto& [key, value] : more.items()) params[key] = value;
    return params;
  }

  // Members are destroyed in reverse order: the core goes first, then the service, and only then
  // the map and the lock that the service's handler uses.
  std::mutex lock;
  std::map<std::string, MockResponse> answers;
  std::unique_ptr<MockHttpServer> service;
  std::unique_ptr<CoreProcess> core;
};

TEST_F(AccountMethodsTest, EachMethodFollowsTheServiceContract) {
  answer("POST /v1/auth/start", MockResponse::plain(204));
  // The extra "expires" here and "plan" below must not show up in the results, which are compared
  // whole.
  answer("POST /v1/auth/verify", MockResponse::json({{"token", "tok-2"}, {"expires", 3600}}));
  answer("GET /v1/account", MockResponse::json({{"email", "sam@example.org"}, {"plan", "student"}}));
  answer("POST /v1/auth/sign-out", MockResponse::plain(204));
  answer("POST /v1/feedback", MockResponse::plain(204));
  answer("POST /v1/transcribe", MockResponse::json({{"text", "integrate by parts"}}));

  struct Case {
    std::string method;
    Json params;
    Json result;
    std::string route;
    Json body;  // null: no body checked
    std::string authorization;
  };
  // Feedback appears twice because it works with or without a token, and the authorization header
  // is expected only with one. Sign-out has no fields to send but still posts an empty object.
  const std::vector<Case> cases = {
      {"authStart",
       with(context(nullptr), {{"email", "sam@example.org"}}),
       nullptr,
       "POST /v1/auth/start",
       {{"email", "sam@example.org"}},
       ""},
      {"authVerify",
       with(context(nullptr), {{"code", "123456"}, {"email", "sam@example.org"}}),
       {{"token", "tok-2"}},
       "POST /v1/auth/verify",
       {{"code", "123456"}, {"email", "sam@example.org"}},
       ""},
      {"account", context(), {{"email", "sam@example.org"}}, "GET /v1/account", nullptr, "Bearer tok-1"},
      {"signOut", context(), nullptr, "POST /v1/auth/sign-out", Json::object(), "Bearer tok-1"},
      {"feedback",
       with(context(nullptr), {{"kind", "bug"}, {"meta", nullptr}, {"text", "Board froze"}}),
       nullptr,
       "POST /v1/feedback",
       {{"kind", "bug"}, {"meta", nullptr}, {"text", "Board froze"}},
       ""},
      {"feedback",
       with(context(), {{"kind", "idea"}, {"meta", {{"screen", "board"}}}, {"text", "More owls"}}),
       nullptr,
       "POST /v1/feedback",
       {{"kind", "idea"}, {"meta", {{"screen", "board"}}}, {"text", "More owls"}},
       "Bearer tok-1"},
      {"transcribe",
       with(context(), {{"audio", "AAAA"}, {"mime", "audio/webm"}, {"seconds", 12.5}}),
       {{"text", "integrate by parts"}},
       "POST /v1/transcribe",
       {{"audio", "AAAA"}, {"mime", "audio/webm"}, {"seconds", 12.5}},
       "Bearer tok-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const std::size_t before = service->requests().size();
    const Json reply = core->call(c.method, c.params);
    ASSERT_TRUE(reply.contains("result")) << reply.dump();
    EXPECT_EQ(reply["result"], c.result);
    const auto requests = service->requests();
    // Exactly one more request than before, so a repeated or additional request fails the case.
    ASSERT_EQ(requests.size(), before + 1);
    const MockRequest& sent = requests.back();
    EXPECT_EQ(sent.method + " " + sent.path, c.route);
    if (!c.body.is_null()) {
      EXPECT_EQ(sent.json(), c.body);
    }
    EXPECT_EQ(sent.header("authorization"), c.authorization);
  }
}

// Each row pairs one service answer with the error kind and a piece of the message it must become.
// The same kind can carry different words: a 401 on the account asks to sign in again, while a 400
// on verifying says the code didn't work. The 422 row expects the service's own message to come
// through.
TEST_F(AccountMethodsTest, RefusalsAndFailuresKeepTheirMeaning) {
  struct Case {
    std::string method;
    Json params;
    std::string route;
    MockResponse response;
    std::string kind;
    std::string message_part;
  };
  // Two rows send hostile sizes. One nests 200,000 arrays inside "email", which must end as an
  // error reply and not bring the core down. The other is (32 << 20) + 1 = 33,554,433 spaces, one
  // byte over 32 MiB, and must be reported as too large, not as unreadable.
  const std::vector<Case> cases = {
      {"account", context(), "GET /v1/account", MockResponse::json({{"error", {{"message", "expired"}}}}, 401),
       "auth", "Sign in again"},
      {"authVerify", with(context(nullptr), {{"code", "1"}, {"email", "a@b.c"}}), "POST /v1/auth/verify",
       MockResponse::json({{"error", {{"message", "wrong code"}}}}, 400), "auth", "That code didn't work"},
      {"authVerify", with(context(nullptr), {{"code", "1"}, {"email", "a@b.c"}}), "POST /v1/auth/verify",
       MockResponse::json({{"token", 42}}), "server", "didn't send a sign-in token"},
      {"authStart", with(context(nullptr), {{"email", "not-an-address"}}), "POST /v1/auth/start",
       MockResponse::json({{"error", {{"message", "That is not an e-mail address."}}}}, 422), "bad_request",
       "That is not an e-mail address."},
      {"authStart", with(context(nullptr), {{"email", "a@b.c"}}), "POST /v1/auth/start", MockResponse::plain(429),
       "rate_limit", "Too many tries"},
      {"account", context(), "GET /v1/account", MockResponse::plain(503), "server", "(HTTP 503)"},
      {"account", context(), "GET /v1/account", MockResponse::json({{"name", "no email"}}), "server",
       "missing field `email`"},
      {"account", context(), "GET /v1/account",
       MockResponse::plain(200, "{\"email\":" + std::string(200'000, '[') + std::string(200'000, ']') + "}"),
       "server", "sent an answer Ardel couldn't read"},
      {"account", context(), "GET /v1/account", MockResponse::plain(200, std::string((32u << 20) + 1, ' ')),
       "server", "The answer from the Ardel service was too large for Ardel to read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.kind);
    // Set inside the loop because several rows share a route and each needs its own answer.
    answer(c.route, c.response);
    const Json reply = core->call(c.method, c.params);
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], c.kind);
    EXPECT_NE(reply["error"]["message"].get<std::string>().find(c.message_part), std::string::npos)
        << reply["error"]["message"];
    EXPECT_TRUE(reply["error"]["calls"].empty());
  }
}

TEST_F(AccountMethodsTest, NothingIsSentWithoutATokenWhereOneIsNeededNorToAnInsecureAddress) {
  EXPECT_EQ(core->call("account", context(nullptr))["error"]["kind"], "auth");
  EXPECT_EQ(
      core->call("transcribe", with(context(nullptr),
                                    {{"audio", "A"}, {"mime", "audio/webm"}, {"seconds", 1}}))["error"]["kind"],
      "auth");
  // Signing out without a token succeeds with nothing to do. The id is 2 because this is the third
  // call on this core and the ids count from 0.
  EXPECT_EQ(core->call("signOut", context(nullptr)), (Json{{"id", 2}, {"result", nullptr}}));
  // Plain http to a remote host, an empty address and https without a host are all refused before
  // sending.
  for (const char* api : {"http://api.ardel.app", "", "https://"}) {
    const Json reply = core->call("authStart", {{"api", api}, {"email", "a@b.c"}, {"token", nullptr}});
    EXPECT_EQ(reply["error"]["kind"], "server") << api;
    EXPECT_NE(reply["error"]["message"].get<std::string>().find("secure (https)"), std::string::npos) << api;
  }
  // The first three calls name the mock's address, so a request from one of them would be recorded
  // here.
  EXPECT_TRUE(service->requests().empty());
}

TEST_F(AccountMethodsTest, ASignInTokenThatIsNotVisibleAsciiIsRefusedAndNeverSentInAHeader) {
  const Json verify = with(context(nullptr), {{"code", "1"}, {"email", "a@b.c"}});
  // The tokens hold a line break, a space, a NUL, a non-ASCII letter and a tab. The NUL one gives
  // its length, 5, because the string would otherwise end at "tok".
  for (const std::string& token : {std::string("tok\r\nX-Injected: yes"), std::string("tok en"),
                                   std::string("tok\0x", 5), std::string("t\xC3\xB6k"), std::string("tok\t")}) {
    // Dumped as JSON so that control characters show up escaped in the trace.
    SCOPED_TRACE(Json(token).dump());
    answer("POST /v1/auth/verify", MockResponse::json({{"token", token}}));
    const Json refused = core->call("authVerify", verify);
    ASSERT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(refused["error"]["kind"], "server");
    EXPECT_EQ(refused["error"]["message"], "The sign-in service answered in a way Ardel couldn't read.");
    // Only the tokens with CR, LF or NUL go on to the stored-token check; the other three stop
    // here. The set also needs its length, 3, to include the NUL.
    if (token.find_first_of(std::string("\r\n\0", 3)) == std::string::npos) continue;
    // One stored before is never put into a header.
    const std::size_t before = service->requests().size();
    const Json account = core->call("account", context(token));
    EXPECT_EQ(account["error"]["kind"], "auth") << account.dump();
    EXPECT_EQ(service->requests().size(), before);
  }
  // Letters, digits and punctuation in the visible range are accepted and come back unchanged.
  answer("POST /v1/auth/verify", MockResponse::json({{"token", "tok-~!AZaz09._-"}}));
  EXPECT_EQ(core->call("authVerify", verify)["result"]["token"], "tok-~!AZaz09._-");
}

// A "text" of the wrong type, here the number 7, gives an empty transcription and not an error,
// unlike an account answer without its email.
TEST_F(AccountMethodsTest, ATranscriptionWithoutTextIsTheEmptyText) {
  answer("POST /v1/transcribe", MockResponse::json({{"text", 7}}));
  const Json reply =
      core->call("transcribe", with(context(), {{"audio", "A"}, {"mime", "audio/webm"}, {"seconds", 1.0}}));
  EXPECT_EQ(reply["result"], (Json{{"text", ""}}));
}

}  // namespace
}  // namespace ardel::testing
