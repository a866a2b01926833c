// The model-call ledger: one model_calls row per CallRecord, with the caller's route for
// records that name none; a failure is logged and never thrown at the command.

#include <gtest/gtest.h>

#include "db/db.hpp"
#include "support/db_fixture.hpp"

namespace ardel::db {
namespace {

// The counts differ from one another, so two columns swapped on the way into the table would show
// in the row text. Cost and error stay unset unless a test fills them in.
CallRecord call(std::optional<std::string> route, std::string model) {
  CallRecord record;
  record.route = std::move(route);
  record.provider_id = "ardel";
  record.model = std::move(model);
  record.mode = "messages";
  record.input_tokens = 1200;
  record.output_tokens = 340;
  record.cache_read_tokens = 5;
  record.cache_write_tokens = 6;
  record.latency_ms = 789;
  record.ok = true;
  return record;
}

class Ledger : public ::testing::Test {
 protected:
  // Gives each ledger row as one line with its columns joined by bars, in the order of insertion.
  // It takes the database lock itself, so call it when no guard is held.
  std::vector<std::string> rows() {
    auto db = database_.lock();
    // quote() turns a missing value into the word NULL and puts text in quotes, so an absent error
    // differs from an empty one. The time of the call varies between runs and is reduced to
    // whether it is above zero.
    Statement statement = db->prepare(
        "SELECT route, purpose, provider_id, model, mode, input_tokens, output_tokens, cache_read_tokens, "
        "cache_write_tokens, quote(cost_usd), latency_ms, ok, quote(error), at > 0 FROM model_calls ORDER BY id");
    std::vector<std::string> found;
    while (statement.step()) {
      std::string row;
      for (int i = 0; i < statement.column_count(); ++i) {
        if (i > 0) row += "|";
        row += statement.column_type(i) == StorageClass::Integer ? std::to_string(statement.get<std::int64_t>(i))
                                                                 : statement.get<std::string>(i);
      }
      found.push_back(row);
    }
    return found;
  }

  testing::TempHome home_;
  // Declared after home_, so the database closes before its folder is removed.
  Database database_ = testing::open_fresh(home_);
};

TEST_F(Ledger, RecordsEachCallWithTheCallersRouteWhereItNamesNone) {
  // This record names no route and must get the caller's "generator"; the other one keeps its own
  // "judge". The purpose "review" applies to both.
  CallRecord failed = call(std::nullopt, "claude-haiku-5-5");
  failed.cost_usd = 0.0125;
  failed.ok = false;
  failed.error = "overloaded";
  EXPECT_TRUE(
      record_model_calls(*database_.lock(), "generator", "review", {call("judge", "claude-haiku-5-5"), failed}));
  EXPECT_EQ(rows(),
            (std::vector<std::string>{
                "judge|review|ardel|claude-haiku-5-5|messages|1200|340|5|6|NULL|789|1|NULL|1",
                "generator|review|ardel|claude-haiku-5-5|messages|1200|340|5|6|0.0125|789|0|'overloaded'|1",
            }));
}

TEST_F(Ledger, EmptyListWritesNothing) {
  // Nothing to record counts as success.
  EXPECT_TRUE(record_model_calls(*database_.lock(), "director", "session", {}));
  EXPECT_TRUE(rows().empty());
}

TEST_F(Ledger, FailedInsertKeepsEarlierRowsAndIsLoggedNotThrown) {
  // The trigger refuses one model by name, so the failure can be placed in the middle of a list.
  database_.lock()->execute_batch(R"(
    CREATE TRIGGER refuse_model BEFORE INSERT ON model_calls WHEN NEW.model = 'refused'
    BEGIN SELECT RAISE(ABORT, 'disk is full'); END;
  )");
  ::testing::internal::CaptureStderr();
  const bool recorded = record_model_calls(
      *database_.lock(), "reader", "ingest",
      {call(std::nullopt, "first"), call(std::nullopt, "refused"), call(std::nullopt, "third")});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(recorded);
  EXPECT_NE(log.find("disk is full"), std::string::npos) << log;
  const auto found = rows();
  // Recording stops at the refused call: "first" stays, so the calls do not share one transaction,
  // and "third" is not written.
  ASSERT_EQ(found.size(), 1u);
  // Cutting before the mode leaves route, purpose, provider and model.
  EXPECT_EQ(found[0].substr(0, found[0].find("|messages")), "reader|ingest|ardel|first");
}

TEST_F(Ledger, MissingTableIsLoggedNotThrown) {
  // Without the table the insert cannot even be prepared, unlike the trigger case, where it fails
  // while running. Both must end in false and a log line.
  database_.lock()->execute_batch("DROP TABLE model_calls;");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(record_model_calls(*database_.lock(), "director", "setup", {call("director", "m")}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no such table: model_calls"), std::string::npos);
}

}  // namespace
}  // namespace ardel::db
