// The notebook tidy-up after a milestone, against the scripted AI component.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "course/reading_fixture.hpp"
#include "session/session.hpp"

namespace ardel::testing {
namespace {

// Checks how finishing a milestone rewrites the course notebook, by scripting the component's
// tidyNotebook reply and reading back what was stored. Each test seeds the text with
// write_notebook, builds the component through link with its rules, runs reflect_on_milestone and
// then compares notebook() with the expected text. The request log and the ledger give a second
// view: whether the model was asked and which calls were recorded.
class TidyNotebookTest : public CourseAiTest {
 protected:
  void write_notebook(const std::string& text) {
    run_sql([&](db::Connection& sql) {
      session::replace_notebook(sql, course_id, text);
      return 0;
    });
  }
  std::string notebook() {
    return run_sql([&](db::Connection& sql) { return session::notebook_text(sql, course_id); });
  }
  Expected<Unit, AiError> tidy(AiProcess& ai, std::optional<std::string> next = "Draft") {
    return workers.run(session::reflect_on_milestone(database, ai, "Outline", course_id, std::move(next)));
  }
  static Json tidy_rule(Json result, int delay_ms = 0) {
    return {{"method", "tidyNotebook"}, {"delayMs", delay_ms}, {"result", std::move(result)}};
  }
};

struct TidyCase {
  const char* name;
  const char* before;
  Json rule;
  const char* after;
  std::size_t requests;
  std::vector<std::string> ledger;
};

TEST_F(TidyNotebookTest, RewritesTheNotebookUnlessThereIsNothingToKeep) {
  const TidyCase cases[] = {
      {"blank_notebook_asks_nothing", " \n\t", tidy_rule({{"data", {{"notebook", "new"}}}}), " \n\t", 0, {}},
      {"trimmed_rewrite",
       "- a\n- b",
       tidy_rule({{"data", {{"notebook", "  - a\n- c\n"}}}, {"calls", {call_json()}}}),
       "- a\n- c",
       1,
       {"reflection/milestone"}},
      {"blank_rewrite_keeps_the_notebook", "- a", tidy_rule({{"data", {{"notebook", " \n "}}}}), "- a", 1, {}},
      {"no_data", "- a", tidy_rule({{"notebook", "top level"}}), "- a", 1, {}},
      {"error_reply_is_dropped",
       "- a",
       {{"method", "tidyNotebook"},
        {"error", {{"kind", "rate_limit"}, {"message", "m"}, {"calls", {call_json()}}}}},
       "- a",
       1,
       {"reflection/milestone"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The table outlives a pass of the loop, so without this the ledger of trimmed_rewrite would
    // still show up in the cases after it.
    run_sql([](db::Connection& sql) { return sql.execute("DELETE FROM model_calls"); });
    write_notebook(c.before);
    auto ai = link({c.rule});
    // The request log runs on across cases, so a case is judged by the difference: the first adds
    // 0, the others 1.
    const std::size_t asked_before = requests("tidyNotebook").size();
    const auto tidied = tidy(*ai);
    ASSERT_TRUE(tidied) << tidied.error().message;
    EXPECT_EQ(notebook(), c.after);
    EXPECT_EQ(requests("tidyNotebook").size() - asked_before, c.requests);
    EXPECT_EQ(ledger(), c.ledger);
  }
  const auto sent = requests("tidyNotebook");
  // Five cases make four requests because the blank notebook asks nothing; sent[0] is therefore
  // the request of trimmed_rewrite.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0]["input"], Json({{"done", "Outline"}, {"next", "Draft"}, {"notebook", "- a\n- b"}}));
  EXPECT_TRUE(sent[0]["reflection"].contains("model"));
}

TEST_F(TidyNotebookTest, LinesAppendedWhileTheModelWorksAreKept) {
  write_notebook("- a");
  auto ai = link({tidy_rule({{"data", {{"notebook", "- tidy"}}}}, 1000)});
  auto pending = workers.start(session::reflect_on_milestone(database, *ai, "Outline", course_id, std::nullopt));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The append has to land between the request and its answer, so this waits until the request is
  // seen; the 1000 ms delay leaves the gap.
  while (requests("tidyNotebook").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(requests("tidyNotebook").size(), 1u);
  EXPECT_EQ(requests("tidyNotebook")[0]["input"]["next"], nullptr);
  run_sql([&](db::Connection& sql) {
    session::append_to_notebook(sql, course_id, "new line");
    return 0;
  });
  ASSERT_TRUE(pending.get());
  // The rewrite replaces the text that was sent, and the line added since follows it, with the
  // list dash put in front.
  EXPECT_EQ(notebook(), "- tidy\n- new line");
}

TEST_F(TidyNotebookTest, SignedOutItFailsWithTheRouteError) {
  write_notebook("- a");
  auto ai = link({}, false);
  const auto tidied = tidy(*ai);
  ASSERT_FALSE(tidied);
  // Unlike a scripted error reply, which still counts as success, this failure reaches the caller.
  EXPECT_EQ(tidied.error().kind, "auth");
  EXPECT_EQ(notebook(), "- a");
}

}  // namespace
}  // namespace ardel::testing
