#pragma once
// Command tests through the headless runner as tables: each call and the answer it must get.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "invoke/invoke_session.hpp"

namespace ardel::testing {

class AnswerTableTest : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  //! Sends each call in turn, waiting for its answer, and checks it against the table.
  void expect_answers(InvokeSession& session, const std::vector<std::pair<json, json>>& cases) {
    for (const auto& [call, expected] : cases) {
      const int seq = session.send(call);
      auto answer = session.answer(seq);
      ASSERT_TRUE(answer) << call;
      answer->erase("seq");
      EXPECT_EQ(*answer, expected) << call;
    }
  }
  static json call(const std::string& command, json arguments) {
    return {{"cmd", command}, {"args", std::move(arguments)}};
  }
  static json ok(json value) { return {{"ok", std::move(value)}}; }
  static json error(const std::string& kind, const std::string& message) {
    return {{"err", {{"kind", kind}, {"message", message}}}};
  }
};

}  // namespace ardel::testing
