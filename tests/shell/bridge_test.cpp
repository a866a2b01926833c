// Admission of the page's calls, and where each call goes.
#include <gtest/gtest.h>

#include "shell/shell.hpp"
#include "support/null_host.hpp"

namespace ardel::shell {
namespace {

// Checks whether a call from the page is admitted and, separately, where the router sends it.
// Admission weighs the window label, the document's address, the Origin header and a token against
// the allowed origins. The router tries its own and the plugins' operations first, then the
// dispatcher, and otherwise answers with an error; the router tests collect each answer through a
// responder. Parsing of origins and of launch options is tested on its own.
constexpr std::string_view kToken = "5f0c0ffee";

struct AdmitCase {
  const char* what;
  CallSource source;
  bool admitted;
};

TEST(AdmitCall, OnlyTheMainFrameOfWindowMainOnThePagesOwnOrigin) {
  const std::vector<std::string> origins{"ardel://localhost"};
  // A source lists window label, document address, Origin header and token, and all of them must
  // fit. A missing Origin is accepted, but one that is present must match, so "null" is refused.
  // The address is compared as a whole origin: a longer host or an added port is a different one.
  // The token must match in full, including case and length.
  const AdmitCase cases[] = {
      {"the page", {"main", "ardel://localhost/index.html", "ardel://localhost", kToken}, true},
      {"no Origin header", {"main", "ardel://localhost/course/3", std::nullopt, kToken}, true},
      {"another window", {"popup", "ardel://localhost/index.html", "ardel://localhost", kToken}, false},
      {"a view of no window", {"", "ardel://localhost/index.html", "ardel://localhost", kToken}, false},
      {"navigated away", {"main", "https://example.com/", "https://example.com", kToken}, false},
      {"navigated page forging Origin", {"main", "https://example.com/", "ardel://localhost", kToken}, false},
      {"subframe of another origin", {"main", "ardel://localhost/", "asset://localhost", kToken}, false},
      {"sandboxed subframe", {"main", "ardel://localhost/", "null", kToken}, false},
      {"subframe without the token", {"main", "ardel://localhost/", "ardel://localhost", ""}, false},
      {"wrong token", {"main", "ardel://localhost/", "ardel://localhost", "5f0c0ffeE"}, false},
      {"longer token", {"main", "ardel://localhost/", "ardel://localhost", "5f0c0ffee0"}, false},
      {"lookalike host", {"main", "ardel://localhost.evil/", std::nullopt, kToken}, false},
      {"other port", {"main", "ardel://localhost:8080/", std::nullopt, kToken}, false},
      {"no document", {"main", "", std::nullopt, kToken}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(admit_call(c.source, origins, kToken), c.admitted) << c.what;
  // Two empty tokens are equal but do not count as a match, so nothing is admitted when no token
  // has been set.
  EXPECT_FALSE(admit_call({"main", "ardel://localhost/", std::nullopt, ""}, origins, ""));
}

TEST(AdmitCall, TheDevelopmentServerIsAdmittedOnlyWhenItIsAPageOrigin) {
  const CallSource dev{"main", "http://localhost:1420/", "http://localhost:1420", kToken};
  // The same call is judged against both lists, so the difference comes from the list alone and
  // not from a built-in exception for localhost.
  const std::vector<std::string> embedded{"ardel://localhost"};
  const std::vector<std::string> development{"ardel://localhost", "http://localhost:1420"};
  EXPECT_FALSE(admit_call(dev, embedded, kToken));
  EXPECT_TRUE(admit_call(dev, development, kToken));
}

TEST(OriginOf, SchemeHostAndPortOfAbsoluteUris) {
  // Scheme and host come out in lower case, a port is kept, and path, query and fragment are
  // dropped. An empty result means there is no usable origin: user information, no "//" part, a
  // relative path, or a scheme that starts with a digit.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"ardel://localhost/index.html", "ardel://localhost"},
      {"ARDEL://LocalHost", "ardel://localhost"},
      {"http://localhost:1420/x?y#z", "http://localhost:1420"},
      {"https://user@host/", ""},
      {"about:blank", ""},
      {"/index.html", ""},
      {"1http://host/", ""},
      {"", ""},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(origin_of(uri), origin) << uri;
}

class RouterTest : public ::testing::Test {
 protected:
  // If the context cannot be built, value() throws and the test fails here, before any router
  // exists.
  RouterTest() : context_(std::move(build_app_context().value())) {}

  // The responder writes to a local by reference, so the answer must arrive before route returns;
  // this helper does not suit operations that answer later. If none arrives, the failure is
  // recorded and an empty Answer lets the test continue.
  Answer call(Router& router, std::string name) {
    std::optional<Answer> answer;
    router.route(Invocation{std::move(name), "{}", false, Responder([&](Answer a) { answer = std::move(a); })},
                 Caller{"main", CallContext::Local});
    EXPECT_TRUE(answer);
    return answer.value_or(Answer{});
  }

  AppContext context_;
  testing::NullHost host_;
};

TEST_F(RouterTest, ShellOperationsAnswerBeforeTheDispatcherIsAsked) {
  std::vector<std::string> asked;
  // The dispatcher returns true when it has taken the call and false to decline it. Each name is
  // recorded before that choice, so the list shows every call that got this far.
  Router router(context_, host_, {}, [&](Invocation& call) {
    asked.push_back(call.command);
    if (call.command != "list_courses") return false;
    call.responder.respond(Answer::json("[]"));
    return true;
  });
  const Answer version = call(router, "shell.app.version");
  EXPECT_EQ(version.kind, Answer::Kind::Json);
  // The body is JSON text, so the quotation marks belong to the answer.
  EXPECT_EQ(version.body, "\"0.2.1\"");

  const Answer courses = call(router, "list_courses");
  EXPECT_EQ(courses.kind, Answer::Kind::Json);
  EXPECT_EQ(courses.body, "[]");
  // shell.app.version is absent, which proves that the dispatcher was not consulted for it.
  EXPECT_EQ(asked, std::vector<std::string>{"list_courses"});
}

TEST_F(RouterTest, NamesNobodyKnowsAreAnsweredCommandNotFound) {
  // The error body is itself a JSON string, so quotes in the name are escaped. A byte that is not
  // valid UTF-8, here 0xFF, is replaced by U+FFFD, written EF BF BD.
  const std::pair<std::string, std::string> cases[] = {
      {"nope", R"("Command nope not found")"},
      {"say \"hi\"", R"("Command say \"hi\" not found")"},
      {"bad\xff", "\"Command bad\xEF\xBF\xBD not found\""},
  };
  Router without_dispatcher(context_, host_, {}, nullptr);
  Router declining(context_, host_, {}, [](Invocation&) { return false; });
  // A router with no dispatcher and one whose dispatcher declines must give the same answers.
  for (Router* router : {&without_dispatcher, &declining}) {
    for (const auto& [name, error] : cases) {
      const Answer answer = call(*router, name);
      EXPECT_EQ(answer.kind, Answer::Kind::Error);
      EXPECT_EQ(answer.body, error);
    }
  }
}

void answer_ping(OperationContext&, Invocation& call) { call.responder.respond(Answer::json("\"pong\"")); }
// Kept at namespace scope so that the table outlives any plugin built from it.
constexpr Operation kPing[] = {{"shell.test.ping", answer_ping}};

TEST_F(RouterTest, PluginOperationsJoinTheTable) {
  // The list names both operations for window "main", the label that call() sends.
  context_.access = AccessList({{"shell.app.version", {"main"}}, {"shell.test.ping", {"main"}}}, {});
  const Plugin plugins[] = {dialogs_plugin(), Plugin{"test", kPing}, updater_plugin()};
  Router router(context_, host_, plugins, nullptr);
  EXPECT_EQ(call(router, "shell.test.ping").body, "\"pong\"");
  EXPECT_EQ(call(router, "shell.app.version").body, "\"0.2.1\"");
}

TEST(LaunchOptions, FlagsOfTheCommandLine) {
  // Writable arrays, because the argument vector holds char* and string literals do not convert to
  // that. The first element is the program's name and is not read as an option.
  char program[] = "ardel", automation[] = "--automation", other[] = "--other";
  char* plain[] = {program};
  char* automated[] = {program, automation};
  char* unknown[] = {program, other};
  EXPECT_FALSE(parse_launch_options(plain)->automation);
  EXPECT_TRUE(parse_launch_options(automated)->automation);
  ASSERT_FALSE(parse_launch_options(unknown));
  EXPECT_EQ(parse_launch_options(unknown).error(), "unknown option --other");
}

}  // namespace
}  // namespace ardel::shell
