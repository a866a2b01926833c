// The updater's operations as the page calls them, against a loopback update service.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>

#include "shell/shell.hpp"
#include "support/null_host.hpp"
#include "support/temp_home.hpp"
#include "update/https_server.hpp"
#include "update/signer.hpp"

namespace ardel::shell {
namespace {

using Json = nlohmann::json;
// Sends update checks and installs through a Router and checks the JSON that comes back, with a
// local HTTPS server playing the update service. The fixture points the updater at that server
// through environment variables, so a test only has to place an answer on the server before it
// calls. The call helper turns the router's callback into a blocking wait. An install names its
// update by the rid from a check, so the check has to run first.
const Caller kPage{"main", CallContext::Local};

class UpdaterOperations : public ::testing::Test {
 protected:
  // The endpoint is set with its placeholders still in it. The updater fills them in, which is why
  // the tests place their answers under /updates/linux/x86_64/0.2.1.
  UpdaterOperations()
      : server_(home_.root()),
        context_(std::move(build_app_context().value())),
        plugins_{updater_plugin()},
        router_(context_, host_, plugins_, nullptr) {
    ::setenv("ARDEL_UPDATE_ENDPOINT", server_.url("/updates/{{target}}/{{arch}}/{{current_version}}").c_str(), 1);
    ::setenv("ARDEL_UPDATE_PUBKEY", signer_.configured_key().c_str(), 1);
    ::setenv("ARDEL_UPDATE_CA_FILE", server_.ca_file().c_str(), 1);
  }
  // Environment variables belong to the whole process, so without this a later test in the same
  // binary would inherit the address of a server that is gone.
  ~UpdaterOperations() override {
    for (const char* name : {"ARDEL_UPDATE_ENDPOINT", "ARDEL_UPDATE_PUBKEY", "ARDEL_UPDATE_CA_FILE"})
      ::unsetenv(name);
  }

  // Routes one call and waits for its answer, which comes from the updater's thread.
  Answer call(const std::string& name, const Json& args = Json::object()) {
    // The responder holds its own share of the promise, because the answering thread may still be
    // inside set_value when get returns here and this frame ends.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    router_.route(
        Invocation{name, args.dump(), false, Responder([promise](Answer a) { promise->set_value(std::move(a)); })},
        kPage);
    if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
      ADD_FAILURE() << name << " never answered";
    return answer.get();
  }

  // The version goes into the JSON unescaped, so it must not hold quotes or backslashes. Inside
  // the raw string, \n stays a JSON escape and becomes a line break only when parsed.
  void offer(const std::string& version) {
    server_.answer("/updates/linux/x86_64/0.2.1",
                   {200, R"({"version":")" + version +
                             R"(","notes":"- one\n- two","pub_date":"2026-12-01","platforms":)"
                             R"({"linux-x86_64":{"url":")" +
                             server_.url("/ardel.tar.gz") + R"(","signature":"s"}}})"});
  }

  // Members are built in the order declared here: server_ needs this folder's root, and router_
  // comes last because it takes context_, host_ and plugins_.
  testing::TempHome home_;
  testing::HttpsServer server_;
  testing::Signer signer_;
  AppContext context_;
  testing::NullHost host_;
  std::vector<Plugin> plugins_;
  Router router_;
};

TEST_F(UpdaterOperations, CheckAnswersANewerReleaseAndNullOtherwise) {
  offer("0.3.0");
  Answer found = call("shell.updater.check");
  ASSERT_EQ(found.kind, Answer::Kind::Json) << found.body;
  // The manifest's notes and pub_date come back as body and date, while rawJson keeps the
  // manifest's own field names.
  Json update = Json::parse(found.body);
  EXPECT_EQ(update["version"], "0.3.0");
  EXPECT_EQ(update["currentVersion"], "0.2.1");
  EXPECT_EQ(update["body"], "- one\n- two");
  EXPECT_EQ(update["date"], "2026-12-01");
  EXPECT_EQ(update["rawJson"]["version"], "0.3.0");
  EXPECT_TRUE(update["rid"].is_number_unsigned());

  for (const char* same_or_older : {"0.2.1", "0.1.9"}) {
    offer(same_or_older);
    Answer none = call("shell.updater.check");
    EXPECT_EQ(none.kind, Answer::Kind::Json);
    EXPECT_EQ(none.body, "null") << same_or_older;
  }
  // A 204 is a normal "no update" and gives null, whereas a 500 is an error. Error bodies are JSON
  // strings themselves, hence the quotes inside the raw literal.
  server_.answer("/updates/linux/x86_64/0.2.1", {204, ""});
  EXPECT_EQ(call("shell.updater.check").body, "null");
  server_.answer("/updates/linux/x86_64/0.2.1", {500, "down"});
  Answer failed = call("shell.updater.check");
  EXPECT_EQ(failed.kind, Answer::Kind::Error);
  EXPECT_EQ(failed.body, R"("The update service answered with status 500.")");
}

TEST_F(UpdaterOperations, CheckRefusesAPlainHttpEndpoint) {
  ::setenv("ARDEL_UPDATE_ENDPOINT", "http://127.0.0.1:9/updates/{{target}}", 1);
  // The endpoint was changed after the router was built, so this relies on it being read when the
  // check runs.
  Answer refused = call("shell.updater.check");
  EXPECT_EQ(refused.kind, Answer::Kind::Error);
  EXPECT_EQ(refused.body, R"("Updates are only fetched over https.")");
}

// The student reads what went wrong in plain words, never libcurl's.
TEST_F(UpdaterOperations, CheckFailuresSayWhatWentWrong) {
  const std::string endpoint = "/updates/linux/x86_64/0.2.1";
  struct Case {
    testing::CannedAnswer answer;
    std::string text;
  };
  // The cases are a redirect to a plain http address, an answer with 312000 bytes of headers and a
  // body that isn't JSON. The last two share one text.
  const Case cases[] = {
      {{.status = 302, .body = "", .location = "http://127.0.0.1:1/updates"},
       "The update service sent Ardel to an address that isn't safe, so Ardel didn't follow it. Try again later."},
      {{.status = 200, .body = "{}", .header_bytes = 312000},
       "The update service sent an answer Ardel can't read. Try again later."},
      {{200, "not json"}, "The update service sent an answer Ardel can't read. Try again later."},
  };
  for (const auto& c : cases) {
    server_.answer(endpoint, c.answer);
    Answer failed = call("shell.updater.check");
    EXPECT_EQ(failed.kind, Answer::Kind::Error);
    EXPECT_EQ(Json::parse(failed.body), c.text);
  }
  ::setenv("ARDEL_UPDATE_ENDPOINT",
           ("https://127.0.0.1:" + std::to_string(testing::closed_port()) + "/updates/{{target}}").c_str(), 1);
  Answer unreachable = call("shell.updater.check");
  EXPECT_EQ(unreachable.kind, Answer::Kind::Error);
  EXPECT_EQ(Json::parse(unreachable.body),
            "Couldn't reach the update service. Check your connection and try again.");
}

TEST_F(UpdaterOperations, InstallingNeedsAKnownUpdateAndAnInstalledCopy) {
  Answer unknown = call("shell.updater.download_and_install", {{"rid", 999}});
  EXPECT_EQ(unknown.body, R"("That update is no longer available. Check again.")");

  offer("0.3.0");
  auto rid = Json::parse(call("shell.updater.check").body)["rid"];
  // The test runs from the build folder, which is no install.
  Answer refused = call("shell.updater.download_and_install", {{"rid", rid}});
  EXPECT_EQ(refused.body, R"("This copy of Ardel isn't installed, so it can't update itself.")");
  // The refusal has to come before any download, so the archive is never requested.
  EXPECT_EQ(server_.requests("/ardel.tar.gz"), 0);

  Answer bad = call("shell.updater.download_and_install", {{"rid", "one"}});
  EXPECT_EQ(bad.kind, Answer::Kind::Error);
  EXPECT_NE(bad.body.find("rid"), std::string::npos) << bad.body;
}

}  // namespace
}  // namespace ardel::shell
