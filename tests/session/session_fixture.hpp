#pragma once
// A migrated application database in a fresh home, with helpers that write session rows
// directly (so each test shows its rows), and a run of ardel-invoke over that database.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "db/db.hpp"
#include "invoke/invoke_session.hpp"
#include "invoke/run_invoke.hpp"
#include "support/db_fixture.hpp"
#include "support/standin.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {

using Json = nlohmann::json;

inline std::int64_t seconds_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Member order matters: the database is opened from the home, so the home is constructed first and
// destroyed last.
class SessionDbTest : public ::testing::Test {
 protected:
  TempHome home;
  std::optional<db::Database> database{open_fresh(home)};
  // Empty until a run or a test emplaces it; requests() dereferences it, so it must not be called
  // earlier.
  std::optional<StandIn> standin;

  // Needs the database to be open, so it must not be called between a reset and the next emplace.
  db::Connection& sql() { return database->lock().connection(); }

  std::int64_t add_course(const std::string& name) {
    sql().execute("INSERT INTO courses (name, folder) VALUES (?1, ?2)", name, "/courses/" + name);
    return sql().last_insert_rowid();
  }
  std::int64_t add_assignment(std::int64_t course_id, const std::string& folder) {
    // The second parameter is bound once and used twice, so the assignment's name equals its
    // folder.
    sql().execute("INSERT INTO assignments (course_id, name, folder) VALUES (?1, ?2, ?2)", course_id, folder);
    return sql().last_insert_rowid();
  }
  // An absent assignment is stored as NULL, and an absent start time becomes the current second.
  std::int64_t add_session(std::int64_t course_id, const std::string& track = "course",
                           std::optional<std::int64_t> assignment_id = std::nullopt,
                           std::optional<std::int64_t> started_at = std::nullopt) {
    sql().execute("INSERT INTO sessions (course_id, assignment_id, track, started_at) VALUES (?1, ?2, ?3, ?4)",
                  course_id, assignment_id, track, started_at.value_or(seconds_now()));
    return sql().last_insert_rowid();
  }
  //! A board item stored with exactly these texts.
  void add_item(std::int64_t session_id, std::int64_t position, const std::string& blocks, const std::string& move,
                const std::optional<std::string>& say = std::nullopt,
                std::optional<std::int64_t> created_at = std::nullopt) {
    // The key is built from session and position: session 1 at position 2 gives "s1-2". The turn
    // tests look up the director's items by keys of this form.
    sql().execute(
        "INSERT INTO board_items (key, session_id, position, say, blocks, move, created_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        "s" + std::to_string(session_id) + "-" + std::to_string(position), session_id, position, say, blocks, move,
        created_at.value_or(seconds_now()));
  }
  void add_event(std::int64_t session_id, const std::string& kind, const std::string& payload = "{}",
                 std::optional<std::int64_t> at = std::nullopt) {
    // The kind fills the text column as well, since ?2 appears twice in the values.
    sql().execute("INSERT INTO events (session_id, kind, payload, text, at) VALUES (?1, ?2, ?3, ?2, ?4)",
                  session_id, kind, payload, at.value_or(seconds_now()));
  }
  void add_card(const std::string& id, std::int64_t course_id, double interval = 0, double ease = 2.5,
                std::optional<std::int64_t> due_at = std::nullopt) {
    // Without a due time the card fell due ten seconds ago, so it already counts as past.
    sql().execute(
        "INSERT INTO cards (id, course_id, concept, front, back, interval_days, ease, due_at)"
        " VALUES (?1, ?2, 'c', 'f', 'b', ?3, ?4, ?5)",
        id, course_id, interval, ease, due_at.value_or(seconds_now() - 10));
  }
  template <class T, class... Args>
  T value(const std::string& query, const Args&... args) {
    return sql().query_value<T>(query, args...);
  }

  //! Runs `calls` through the headless runner (the test's database closed meanwhile) and
  //! gives the answers by sequence number, each the "ok" value or {"err": …}.
  std::map<int, Json> run(const std::vector<Json>& calls, std::vector<std::string> options = {}) {
    database.reset();
    std::string input;
    // One JSON document per line; dump() without an indent escapes line breaks inside strings, so
    // a call cannot split in two.
    for (const Json& call : calls) input += call.dump() + "\n";
    const auto result = run_invoke(home, input, std::move(options));
    EXPECT_EQ(result.status, 0) << result.errors;
    database.emplace(open_fresh(home));
    std::map<int, Json> answers;
    for (const std::string& line : result.lines) {
      Json parsed = Json::parse(line);
      // Lines without a sequence number belong to no call and are skipped.
      if (!parsed.contains("seq")) continue;
      answers[parsed["seq"].get<int>()] = parsed.contains("ok") ? parsed["ok"] : Json{{"err", parsed["err"]}};
    }
    return answers;
  }
  //! Runs `calls` one after another, each answered before the next is sent, with the AI
  //! component's stand-in answering from `rules` (signed in first when `signed_in`).
  std::vector<Json> run_in_order(const std::vector<Json>& rules, const std::vector<Json>& calls,
                                 bool signed_in = true) {
    // The sign-in rules come before the test's own, so that account_verify can succeed without
    // each test scripting it.
    Json all = Json::array({{{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
                            {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}}});
    for (const Json& rule : rules) all.push_back(rule);
    standin.emplace(home, Json{{"rules", all}});
    database.reset();
    std::vector<Json> answers;
    {
      // The inner scope ends the session before the database is opened again below.
      InvokeSession session({"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
      EXPECT_TRUE(session.started());
      if (signed_in) {
        const int verified = session.send(call("account_verify", {{"email", "sam@example.org"}, {"code", "1"}}));
        EXPECT_TRUE(session.answer(verified).value_or(Json()).contains("ok"));
      }
      for (const Json& each : calls) {
        // Sending waits for the previous answer, so the answers stand in the order of the calls
        // and can be read by index.
        const Json answer = session.answer(session.send(each)).value_or(Json());
        answers.push_back(answer.contains("ok") ? answer["ok"] : Json{{"err", answer.value("err", Json())}});
      }
      EXPECT_EQ(session.finish(), 0);
    }
    database.emplace(open_fresh(home));
    return answers;
  }
  //! The params of every request of `method` the stand-in received.
  std::vector<Json> requests(const std::string& method) const {
    std::vector<Json> sent;
    for (const Json& request : standin->requests())
      if (request.value("method", "") == method) sent.push_back(request["params"]);
    return sent;
  }

  static Json call(const std::string& name, Json arguments) {
    return {{"cmd", name}, {"args", std::move(arguments)}};
  }
  // Has the same shape as a failed entry from run_in_order, so a test can compare the whole answer
  // at once.
  static Json error(const std::string& kind, const std::string& message) {
    return {{"err", {{"kind", kind}, {"message", message}}}};
  }
  // A single model call's usage. Tests put it in scripted replies and then count the model_calls
  // rows it leaves.
  static Json call_record() {
    return {{"providerId", "ardel"}, {"model", "m"},         {"mode", "text"},        {"inputTokens", 10},
            {"outputTokens", 20},    {"cacheReadTokens", 0}, {"cacheWriteTokens", 0}, {"costUsd", 0.5},
            {"latencyMs", 7},        {"ok", true},           {"error", nullptr}};
  }
};

}  // namespace ardel::testing
