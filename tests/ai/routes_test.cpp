// Route access and the account context.

#include <cstdlib>

#include "ai/link_fixture.hpp"

namespace ardel::testing {
namespace {

// Checks what route_access and account_context give for a process whose credentials sit in a
// memory store. The fixture builds a new AiProcess for each test and keeps a bare pointer to the
// store, so a test can sign in or inject a failure after the process has taken the store over.
// ARDEL_API_URL is shared by the whole test program, so the fixture unsets it before and after
// each test.
class RoutesTest : public ::testing::Test {
 protected:
  RoutesTest() {
    AiOptions options = standin_options();
    auto memory = std::make_unique<MemoryCredentialStore>();
    // Taken before the move below, which leaves the unique_ptr null.
    store = memory.get();
    options.credentials = std::move(memory);
    ai = std::make_unique<AiProcess>(std::move(options));
    ::unsetenv("ARDEL_API_URL");
  }
  ~RoutesTest() override { ::unsetenv("ARDEL_API_URL"); }

  void sign_in() { ASSERT_TRUE(save_session_key(*store, kSessionUser, "tok-1")); }

  TempHome home;
  MemoryCredentialStore* store = nullptr;
  std::unique_ptr<AiProcess> ai;
};

TEST_F(RoutesTest, UnknownRouteIsNotFoundEvenWhenSignedOut) {
  // Route names are matched by case, so "Director" is as unknown as "planner". The empty name
  // gives "No  job." with two spaces. Nobody is signed in, so the route must be checked before the
  // token.
  for (std::string route : {"planner", "Director", ""}) {
    EXPECT_EQ(route_access(*ai, route).error(), new_ai_error("not_found", "No " + route + " job."));
  }
}

struct RouteCase {
  const char* route;
  const char* model;
  const char* effort;
};

TEST_F(RoutesTest, EveryBuiltInRouteCarriesItsModelEffortProviderAndToken) {
  sign_in();
  const RouteCase routes[] = {{"director", "claude-haiku-5-5", "medium"},
                              {"generator", "claude-haiku-5-5", "low"},
                              {"judge", "claude-haiku-5-5", "low"},
                              {"reflection", "claude-haiku-5-5", "low"},
                              {"reader", "claude-sonnet-5-5", "low"}};
  for (const auto& row : routes) {
    Json expected = {{"access",
                      {{"provider",
                        {{"baseUrl", std::string(kBuiltinApiUrl)},
                         {"id", "ardel"},
                         {"kind", "anthropic"},
                         {"name", "Ardel"},
                         {"preset", "ardel"}}},
                       {"secret", "tok-1"}}},
                     {"effort", row.effort},
                     {"model", row.model}};
    EXPECT_EQ(route_access(*ai, row.route).value(), expected) << row.route;
  }
}

TEST_F(RoutesTest, SignedOutRouteAccessAsksToSignIn) {
  EXPECT_EQ(route_access(*ai, "reader").error(),
            new_ai_error("auth", "You're signed out. Sign in again to keep going."));
}

TEST_F(RoutesTest, KeychainFailuresAreServerErrorsWithTheStoresText) {
  store->fail(MemoryCredentialStore::Operation::Read, "no keyring");
  AiError expected = new_ai_error("server", "Couldn't read the key from the system keychain: no keyring");
  EXPECT_EQ(route_access(*ai, "reader").error(), expected);
  EXPECT_EQ(account_context(*ai).error(), expected);
  // The read failure set above is still in force, so getting "refused" shows that opening the
  // entry comes before reading it. An open failure keeps the store's bare text, while a read
  // failure gets a prefix.
  store->fail(MemoryCredentialStore::Operation::Open, "refused");
  EXPECT_EQ(account_context(*ai).error(), new_ai_error("server", "refused"));
}

// Being signed out is no error here, unlike in route_access: the token is just null.
TEST_F(RoutesTest, AccountContextCarriesANullTokenWhenSignedOut) {
  EXPECT_EQ(account_context(*ai).value(), Json({{"api", std::string(kBuiltinApiUrl)}, {"token", nullptr}}));
  sign_in();
  EXPECT_EQ(account_context(*ai).value(), Json({{"api", std::string(kBuiltinApiUrl)}, {"token", "tok-1"}}));
}

TEST_F(RoutesTest, BaseUrlComesFromTheEnvironmentOnEveryCall) {
  sign_in();
  // A variable that is set but empty is kept as it is, and so is a value with a space in it. Bytes
  // that are not valid UTF-8 fall back to the built-in address.
  const std::pair<const char*, std::string> cases[] = {
      {"", ""}, {"http://127.0.0.1:9/ x", "http://127.0.0.1:9/ x"}, {"\xff\xfe", std::string(kBuiltinApiUrl)}};
  // One process serves all the cases, so an address remembered from an earlier call would fail the
  // next one.
  for (const auto& [value, expected] : cases) {
    ::setenv("ARDEL_API_URL", value, 1);
    EXPECT_EQ(api_base_url(), expected);
    EXPECT_EQ(account_context(*ai).value()["api"], expected);
    EXPECT_EQ(route_access(*ai, "judge").value()["access"]["provider"]["baseUrl"], expected);
  }
  ::unsetenv("ARDEL_API_URL");
  EXPECT_EQ(api_base_url(), kBuiltinApiUrl);
}

}  // namespace
}  // namespace ardel::testing
