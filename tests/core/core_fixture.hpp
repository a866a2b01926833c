#pragma once
// Shared pieces of the AI component's tests: route access for a mock provider, scripted
// provider answers served in order, and the component started against them.

#include <deque>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "support/core_process.hpp"
#include "support/mock_http.hpp"

namespace ardel::testing {

using Json = nlohmann::json;

inline Json route_access(const std::string& base_url, const std::string& model = "claude-sonnet-5-5",
                         const std::string& effort = "low", const std::string& secret = "tok-secret") {
  return {
      {"access",
       {{"provider",
         {{"baseUrl", base_url}, {"id", "ardel"}, {"kind", "anthropic"}, {"name", "Ardel"}, {"preset", "ardel"}}},
        {"secret", secret}}},
      {"effort", effort},
      {"model", model}};
}

//! Answers served in order; the last one again for every later request.
class ProviderScript {
 public:
  explicit ProviderScript(std::vector<MockResponse> answers) : answers_(answers.begin(), answers.end()) {}
  MockResponse next() {
    std::lock_guard guard(lock_);
    MockResponse answer = answers_.front();
    if (answers_.size() > 1) answers_.pop_front();
    return answer;
  }

 private:
  std::mutex lock_;
  std::deque<MockResponse> answers_;
};

class CoreTest : public ::testing::Test {
 protected:
  //! Starts the mock provider with these answers and the component against it.
  void serve(std::vector<MockResponse> answers, std::vector<std::string> environment = {}) {
    auto script = std::make_shared<ProviderScript>(std::move(answers));
    server = std::make_unique<MockHttpServer>([script](const MockRequest&) { return script->next(); });
    environment.emplace_back("ARDEL_CORE_STOP_GRACE_MS=500");
    core = std::make_unique<CoreProcess>(std::move(environment));
    ASSERT_TRUE(core->started());
  }
  Json access(const std::string& model = "claude-sonnet-5-5", const std::string& effort = "low") const {
    return route_access(server->base_url(), model, effort);
  }
  //! The JSON bodies the provider received, in order.
  std::vector<Json> provider_bodies() const {
    std::vector<Json> bodies;
    for (const auto& request : server->requests_to("/v1/messages")) bodies.push_back(request.json());
    return bodies;
  }
  //! The material the model was given in the first user message of a body.
  static Json material_of(const Json& body) {
    const Json& content = body["messages"][0]["content"];
    const std::string text = content.back()["text"].get<std::string>();
    return Json::parse(text.substr(text.find('\n') + 1));
  }

  std::unique_ptr<MockHttpServer> server;
  std::unique_ptr<CoreProcess> core;
};

//! The answer tool called with `input`, streamed as the messages API streams.
inline MockResponse answer_with(Json input) {
  return MockResponse::events(message_events(tool_answer(std::move(input))));
}

}  // namespace ardel::testing
