// The line protocol: concurrent requests answered as each finishes, lines that are not
// requests skipped, and the end of input.

#include <set>

#include "core/core_fixture.hpp"

namespace ardel::testing {
namespace {

// The notebook text doubles as an order to the mock: "wait 120" travels through the component into
// the prompt, and slow_provider reads the delay back out of it.
Json tidy_params(const Json& access, const std::string& notebook) {
  return {{"input", {{"done", "Parse"}, {"next", nullptr}, {"notebook", notebook}}}, {"reflection", access}};
}

// A provider that takes as long as the notebook says ("wait 120") before it answers.
std::unique_ptr<MockHttpServer> slow_provider() {
  return std::make_unique<MockHttpServer>(
      [](const MockRequest& request) {
        const Json body = request.json();
        // The last content block of the first message is one heading line and then the material as
        // JSON, so everything after the first line break is parsed. Without a line break, npos + 1
        // wraps to 0 and the whole text is parsed.
        const std::string text = body["messages"][0]["content"].back()["text"];
        const Json material = Json::parse(text.substr(text.find('\n') + 1));
        const std::string notebook = material["notebook"];
        MockResponse answer = MockResponse::json(tool_answer({{"notebook", "- tidied " + notebook}}));
        // Five characters are "wait ", so "wait 120" leaves "120" and a delay of 120 ms. Other
        // notebook texts make substr or stoi throw, so this provider serves only notebooks of that
        // form.
        answer.delay = std::chrono::milliseconds(std::stoi(notebook.substr(5)));
        return answer;
      },
      8);
}

TEST(CoreProtocol, FiftyConcurrentRequestsAreAnsweredAsEachFinishes) {
  auto provider = slow_provider();
  CoreProcess core;
  ASSERT_TRUE(core.started());
  const Json access = route_access(provider->base_url(), "claude-haiku-5-5");
  // Request i waits (50 - i) * 20 ms: the last one sent finishes first.
  for (int i = 0; i < 50; ++i)
    core.send(i, "tidyNotebook", tidy_params(access, "wait " + std::to_string((50 - i) * 20)));

  std::vector<int> order;
  std::set<int> ids;
  // Here i counts replies in order of arrival; only the id in a reply tells which request it
  // answers.
  for (int i = 0; i < 50; ++i) {
    auto reply = core.next_reply();
    ASSERT_TRUE(reply) << "reply " << i << " missing";
    ASSERT_TRUE(reply->contains("result")) << reply->dump();
    const int id = (*reply)["id"];
    order.push_back(id);
    ids.insert(id);
    // The expected text is worked out from the reply's own id: id 49 must carry "- tidied wait
    // 20". Two answers swapped between requests would fail here although their ids are distinct.
    const std::string wait = "wait " + std::to_string((50 - id) * 20);
    EXPECT_EQ((*reply)["result"]["data"]["notebook"], "- tidied " + wait);
  }
  EXPECT_EQ(ids.size(), 50u);
  // An id that never came gets position 50, the end of the list; the count of distinct ids above
  // catches that case.
  const auto position = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  // Only the far ends are compared. Neighbouring requests differ by 20 ms, too little to rely on
  // for a full order.
  EXPECT_LT(position(49), position(0)) << "the 20 ms request waited for the 1000 ms one";
  EXPECT_NE(order.front(), 0);
  core.close_input();
  EXPECT_TRUE(core.wait_exit(std::chrono::seconds(10)));
}

TEST(CoreProtocol, LinesThatAreNotRequestsAreSkippedAndUnknownMethodsAnswered) {
  CoreProcess core;
  ASSERT_TRUE(core.started());
  // A blank line, a list, an object without fields, ids that are negative, text or fractional,
  // bytes that are not UTF-8, and two objects on one line must all pass without a reply.
  core.write_raw(
      "not json at all\n\n[1,2]\n{}\n{\"id\":-1,\"method\":\"account\"}\n{\"id\":\"7\",\"method\":\"account\"}\n"
      "{\"id\":1.5,\"method\":\"account\"}\n\xff\xfe\n{\"id\":1}{\"id\":2}\n");
  core.write_raw("{\"id\":12,\"method\":\"frobnicate\",\"params\":{}}\r\n");
  core.write_raw(
      "{\"id\":13,\"method\":\"signOut\",\"params\":{\"api\":\"https://api.ardel.app\",\"token\":null}}");
  core.close_input();  // the last line has no line end and still counts

  std::vector<Json> replies;
  while (auto line = core.next_line(std::chrono::seconds(20))) replies.push_back(Json::parse(*line));
  ASSERT_EQ(replies.size(), 2u);
  // The two requests may be answered in either order, so the replies are sorted before they are
  // compared by index.
  std::sort(replies.begin(), replies.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
  EXPECT_EQ(replies[0]["id"], 12);
  EXPECT_EQ(replies[0]["error"]["kind"], "bad_request");
  EXPECT_EQ(replies[0]["error"]["message"], "Ardel's AI component has no method \"frobnicate\".");
  EXPECT_EQ(replies[1], (Json{{"id", 13}, {"result", nullptr}}));
  EXPECT_TRUE(core.wait_exit(std::chrono::seconds(10)));
}

TEST(CoreProtocol, EndOfInputAnswersWhatFinishesWithinTheGraceAndAbandonsTheRest) {
  auto provider = slow_provider();
  // The grace of 1500 ms lies between the two waits below: 100 ms fits into it, 60000 ms cannot.
  CoreProcess core({"ARDEL_CORE_STOP_GRACE_MS=1500"});
  ASSERT_TRUE(core.started());
  const Json access = route_access(provider->base_url(), "claude-haiku-5-5");
  core.send(1, "tidyNotebook", tidy_params(access, "wait 100"));
  core.send(2, "tidyNotebook", tidy_params(access, "wait 60000"));
  // Both requests have reached the provider before the input ends.
  for (int tries = 0; provider->requests().size() < 2 && tries < 1000; ++tries)
    core.next_line(std::chrono::milliseconds(10));
  // The loop above gives up after 1000 tries of up to 10 ms, about ten seconds, and then this
  // check stops the test.
  ASSERT_EQ(provider->requests().size(), 2u);
  const auto closed = std::chrono::steady_clock::now();
  core.close_input();

  auto reply = core.next_reply(std::chrono::seconds(20));
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["id"], 1);
  EXPECT_TRUE(reply->contains("result"));
  ASSERT_TRUE(core.wait_exit(std::chrono::seconds(15)));
  // The limit is far below the 60 s that request 2 asks for, so passing shows that the exit did
  // not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(15));
  // The abandoned request may get its error line; nothing else reaches the output.
  while (auto line = core.next_line(std::chrono::seconds(5))) {
    Json late = Json::parse(*line);
    EXPECT_EQ(late["id"], 2);
    EXPECT_TRUE(late.contains("error"));
  }
  EXPECT_TRUE(core.output_ended());
}

}  // namespace
}  // namespace ardel::testing
