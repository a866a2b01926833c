// Provider failures keep their meaning: auth, rate limits with retries, time-outs,
// unreachable hosts, insecure addresses, other errors.

#include "core/core_fixture.hpp"

namespace ardel::testing {
namespace {

// The default body is an error with a message that the "provider says no" case looks for in the
// reply. An explicit {} is not the default: it makes the body a JSON null, which the rate-limit
// cases use because their sentence does not come from the body.
MockResponse status(int code,
                    const Json& body = {{"type", "error"},
                                        {"error", {{"type", "x"}, {"message", "provider says no"}}}},
                    const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  MockResponse response = MockResponse::json(body, code);
  for (auto& header : headers) response.headers.push_back(header);
  return response;
}

const Json kTidied = {{"notebook", "- tidied"}};

Json tidy(const Json& access) { return {{"input", {{"notebook", "- n"}}}, {"reflection", access}}; }

// One row of the table: the mock's answers in order and what the reply must then look like. A row
// with one answer and four expected calls relies on that answer being served again. The message
// part is looked for anywhere in the message, so it need not be the whole sentence.
struct FailureCase {
  std::string name;
  std::vector<MockResponse> answers;
  std::string kind;  // empty: the call succeeds
  std::string message_part;
  std::size_t calls;
};

class ProviderErrorsTest : public CoreTest {};

TEST_F(ProviderErrorsTest, StatusesMapToKindsAfterBoundedRetries) {
  // Only 429 and 529 are tried again, up to four requests in all, the first and three retries. A
  // retry-after of "0" keeps those rows from waiting. With "600" the wait is longer than the
  // component accepts, so it gives up after one request and still says "rate_limit".
  const std::vector<FailureCase> cases = {
      {"refused credentials", {status(401)}, "auth", "refused your sign-in", 1},
      {"forbidden", {status(403)}, "auth", "refused your sign-in", 1},
      {"rate limited throughout", {status(429, {}, {{"retry-after", "0"}})}, "rate_limit", "busy", 4},
      {"overloaded throughout", {status(529, {}, {{"retry-after", "0"}})}, "rate_limit", "busy", 4},
      {"rate limited once", {status(429, {}, {{"retry-after", "0"}}), answer_with(kTidied)}, "", "", 2},
      {"retry-after beyond what we wait", {status(429, {}, {{"retry-after", "600"}})}, "rate_limit", "busy", 1},
      {"server error", {status(500)}, "server", "(HTTP 500): provider says no", 1},
      {"bad request", {status(400)}, "server", "(HTTP 400)", 1},
      {"unreadable answer", {MockResponse::plain(200, "<html>")}, "server", "couldn't read", 1},
  };
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.name);
    serve(failure.answers);
    const Json reply = core->call("tidyNotebook", tidy(access()));
    // The record of calls sits under "result" after a success and under "error" after a failure,
    // so failed requests are accounted for too.
    const Json calls = failure.kind.empty() ? reply["result"]["calls"] : reply["error"]["calls"];
    if (failure.kind.empty()) {
      ASSERT_TRUE(reply.contains("result")) << reply.dump();
    } else {
      ASSERT_TRUE(reply.contains("error")) << reply.dump();
      EXPECT_EQ(reply["error"]["kind"], failure.kind) << reply.dump();
      EXPECT_NE(reply["error"]["message"].get<std::string>().find(failure.message_part), std::string::npos)
          << reply["error"]["message"];
    }
    ASSERT_EQ(calls.size(), failure.calls);
    // The reply's own record and the requests the server saw must agree; a retry left out of the
    // record would show up here.
    EXPECT_EQ(server->requests().size(), failure.calls);
    // Every call before the last was a failure that led to a retry and must say so. Adding to i,
    // where one could subtract from the unsigned size, keeps an empty list from wrapping round.
    // With four calls, indexes 0 to 2 are checked.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
      EXPECT_EQ(calls[i]["ok"], false);
      EXPECT_TRUE(calls[i]["error"].is_string());
    }
  }
}

TEST_F(ProviderErrorsTest, RetriesWaitForTheBackoffWhenNoRetryAfterIsGiven) {
  serve({status(429), answer_with(kTidied)});
  const auto started = std::chrono::steady_clock::now();
  const Json reply = core->call("tidyNotebook", tidy(access()));
  ASSERT_TRUE(reply.contains("result")) << reply.dump();
  // Only a lower bound is checked: a slow machine can make the wait longer, but a retry sent at
  // once would finish well under a second.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1000));
}

TEST_F(ProviderErrorsTest, ATimeOutIsANetworkError) {
  MockResponse slow = answer_with(kTidied);
  slow.delay = std::chrono::seconds(20);
  // The answer is due after 20 s, far beyond the 300 ms of silence allowed, so the limit must end
  // the call.
  serve({slow}, {"ARDEL_CORE_SILENCE_MS=300"});
  const Json reply = core->call("tidyNotebook", tidy(access()));
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_EQ(reply["error"]["message"], "The model took too long to answer.");
  // One call means that a time-out is not tried again, unlike a rate limit.
  EXPECT_EQ(reply["error"]["calls"].size(), 1u);
}

TEST_F(ProviderErrorsTest, AnUnreachableHostIsANetworkError) {
  // A port held by a socket that never listens: connecting is refused, and no server of
  // this test can be given the port meanwhile.
  asio::io_context io;
  asio::ip::tcp::socket holder(io, asio::ip::tcp::v4());
  // Port 0 lets the system choose a free port, which local_endpoint then reports. The socket must
  // live until the call has returned, or the port could be given to someone else.
  holder.bind({asio::ip::make_address("127.0.0.1"), 0});
  const std::string closed = "http://127.0.0.1:" + std::to_string(holder.local_endpoint().port());
  serve({answer_with(kTidied)});
  // The request goes to the closed port; the server started above is not the address it is given.
  const Json reply = core->call("tidyNotebook", tidy(route_access(closed)));
  ASSERT_TRUE(reply.contains("error")) << reply.dump();
  EXPECT_EQ(reply["error"]["kind"], "network");
  EXPECT_NE(reply["error"]["message"].get<std::string>().find("Couldn't reach the model provider"),
            std::string::npos);
}

// Answers that came but cannot be read are the provider's fault, not the connection's.
TEST_F(ProviderErrorsTest, AnAnswerThatCameButCannotBeReadAsHttpIsAServerError) {
  // Never asked for: gzip's own bytes, as the server coded the event stream.
  MockResponse gzip =
      MockResponse::events({std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "\xcb\x48\xcd"});
  // The header and the body agree, so the answer is proper gzip by its label; it fails because the
  // component did not ask for a coded body. The length 10 is given above because a plain literal
  // would end at its first NUL.
  gzip.headers.emplace_back("Content-Encoding", "gzip");
  MockResponse endless_head = answer_with(kTidied);
  for (int i = 0; i < 1000; ++i)
    endless_head.headers.emplace_back("X-Filler-" + std::to_string(i), std::string(1000, 'f'));
  // The second answer has a readable body behind a head of about a megabyte, 1000 headers of 1000
  // characters each, so it is the head alone that makes it fail.
  for (const MockResponse& answer : {gzip, endless_head}) {
    serve({answer});
    const Json reply = core->call("tidyNotebook", tidy(access()));
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "server");
    EXPECT_EQ(reply["error"]["message"], "The model provider sent an answer Ardel couldn't read.");
    EXPECT_EQ(reply["error"]["calls"].size(), 1u);
  }
}

TEST_F(ProviderErrorsTest, NoHeaderIsBuiltFromTextHoldingALineBreakOrNul) {
  // The length 5 keeps the NUL and the "x" after it; without it the string would be just "tok", an
  // ordinary token.
  for (const std::string& secret :
       {std::string("tok\r\nX-Injected: yes"), std::string("tok\nX-Injected: yes"), std::string("tok\0x", 5)}) {
    serve({answer_with(kTidied)});
    const Json reply =
        core->call("tidyNotebook", tidy(route_access(server->base_url(), "claude-sonnet-5-5", "low", secret)));
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "auth");
    // The refusal must come before anything is sent, so that no part of such a token reaches the
    // provider.
    EXPECT_TRUE(server->requests().empty());
  }
}

TEST_F(ProviderErrorsTest, TheTokenGoesOnlyOverHttpsOrToLoopbackAndOnlyToAProviderWeSpeak) {
  serve({answer_with(kTidied)});
  // Plain http to a host name and to an address, no address at all, one without a scheme, and a
  // scheme without a host all end in the same sentence.
  for (const char* base : {"http://api.ardel.app", "http://192.0.2.7:8080", "", "ardel.app", "https://"}) {
    SCOPED_TRACE(base);
    const Json reply = core->call("tidyNotebook", tidy(route_access(base)));
    ASSERT_TRUE(reply.contains("error")) << reply.dump();
    EXPECT_EQ(reply["error"]["kind"], "server");
    EXPECT_NE(reply["error"]["message"].get<std::string>().find("secure (https)"), std::string::npos);
    // Nothing was attempted, so no call is recorded; a time-out, in contrast, counts as one.
    EXPECT_TRUE(reply["error"]["calls"].empty());
  }
  // The address stays that of the running server, so only the provider's kind can be the reason
  // for the refusal, and the empty request list at the end shows that it came before sending.
  Json openai = access();
  openai["access"]["provider"]["kind"] = "openai";
  Json reply = core->call("tidyNotebook", tidy(openai));
  EXPECT_EQ(reply["error"]["kind"], "bad_request");
  // Without "reflection" there is no access to call a provider with, which is the caller's mistake
  // and so also "bad_request".
  reply = core->call("tidyNotebook", {{"input", Json::object()}});
  EXPECT_EQ(reply["error"]["kind"], "bad_request");
  EXPECT_TRUE(server->requests().empty());
}

}  // namespace
}  // namespace ardel::testing
