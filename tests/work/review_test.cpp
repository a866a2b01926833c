// The work review routine against the scripted AI component: when a review is due, what a
// reply that does not fit leaves behind, and the statuses the study session reads.

#include <gtest/gtest.h>

#include "course/reading_fixture.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

using testing::call_json;
using testing::CourseAiTest;

// Calls run_work_review directly against a scripted AI component and checks what is sent, what is
// stored and what the outcome reports. The fixture prepares an assignment with a setup, one
// milestone and one file. The tests link a component with its replies, call review, and change
// files or rows to see whether another review falls due. A review with requested set to false only
// syncs the files. review_rule pairs a review with the one model call it cost, which ends up in
// the ledger.
Json review_rule(Json review) {
  return {{"method", "reviewWork"}, {"result", {{"review", std::move(review)}, {"calls", {call_json()}}}}};
}

class ReviewTest : public CourseAiTest {
 protected:
  std::int64_t essay = 0;
  std::int64_t milestone = 0;

  ReviewTest() {
    add_file("essay/main.txt", "print(1)\n");
    essay = assignment_id("essay");
    // The setup row is a precondition: without it a requested review sends nothing, as a test
    // below shows by deleting it.
    run_sql([&](db::Connection& sql) {
      sql.execute("INSERT INTO assignment_setup (assignment_id, scope) VALUES (?1, '{}')", essay);
      // A new milestone has no verdict, which makes the first requested review due.
      milestone = setup::append_milestone(sql, essay, NewMilestone{"Print", "", "It prints", "build", {}});
      return 0;
    });
  }
  Expected<WorkReviewOutcome, AiError> review(AiProcess& ai, bool requested = true) {
    return workers.run(run_work_review(database, ai, essay, requested));
  }
  std::size_t sent() { return requests("reviewWork").size(); }
  // Flattens files, notes and the number of reviews into one string, so a single comparison shows
  // whether a failed review changed any of them. The fixed row order makes two snapshots
  // comparable, and a file without a reviewed fingerprint reads "unreviewed".
  std::string stored() {
    return run_sql([&](db::Connection& sql) {
      std::string rows;
      db::Statement files = sql.prepare(
          "SELECT rel_path || ':' || COALESCE(reviewed_fp, 'unreviewed') FROM work_files ORDER BY rel_path");
      while (files.step()) rows += files.get<std::string>(0) + "\n";
      db::Statement notes =
          sql.prepare("SELECT rel_path || ':' || text || ':' || status FROM work_notes ORDER BY id");
      while (notes.step()) rows += notes.get<std::string>(0) + "\n";
      rows += std::to_string(sql.query_value<std::int64_t>("SELECT COUNT(*) FROM work_reviews")) + " reviews";
      return rows;
    });
  }
};

TEST_F(ReviewTest, AMilestoneWithoutAVerdictIsReviewedOnceThenOnlyAfterChanges) {
  auto ai = link({review_rule(
      {{"notes", {{{"file", "essay/main.txt"}, {"text", "Why 1?"}}}}, {"evidence", {{"status", "pass"}}}})});
  const auto first = review(*ai);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_TRUE(first->reviewed);
  // No value means that the milestone had no verdict before this review, which is different from a
  // failing one.
  EXPECT_EQ(first->status_before, std::nullopt);
  EXPECT_EQ(first->status_after, "pass");
  ASSERT_EQ(first->changed.size(), 1u);
  EXPECT_EQ(first->changed[0].lines, std::nullopt);  // new to reviews
  ASSERT_EQ(first->notes.size(), 1u);
  // The scripted note gives no line number, yet it is stored with the text of the file's only
  // line.
  EXPECT_EQ(first->notes[0].line_text, "print(1)");
  EXPECT_EQ(ledger(), std::vector<std::string>{"generator/review"});
  EXPECT_EQ(requests("reviewWork")[0]["input"]["milestone"],
            (Json{{"title", "Print"}, {"doneWhen", "It prints"}}));

  // The milestone now has a verdict and the file is unchanged, so both reasons for a review are
  // gone and the status is the same before and after.
  const auto again = review(*ai);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->reviewed);
  EXPECT_EQ(again->status_before, "pass");
  EXPECT_EQ(again->status_after, "pass");
  EXPECT_EQ(sent(), 1u);

  rewrite_file("essay/main.txt", "print(1)\nprint(2)\n");
  const auto changed = review(*ai);
  ASSERT_TRUE(changed);
  EXPECT_TRUE(changed->reviewed);
  ASSERT_EQ(changed->changed.size(), 1u);
  // One line was added to a file that had been reviewed, so there is a count now instead of the
  // empty value for a new file.
  EXPECT_EQ(changed->changed[0].lines, 1u);
  EXPECT_EQ(sent(), 2u);
}

TEST_F(ReviewTest, NothingIsSentWithoutASetupWithoutFilesOrWhenOnlySyncing) {
  // The rule is there although nothing should be sent: a stray review would get a reply and show
  // up in the request count and the ledger.
  auto ai = link({review_rule(Json::object())});
  const auto synced = review(*ai, false);
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->files.size(), 1u);
  EXPECT_FALSE(synced->reviewed);
  run_sql([&](db::Connection& sql) { return sql.execute("DELETE FROM assignment_setup"); });
  EXPECT_FALSE(review(*ai)->reviewed);
  EXPECT_EQ(sent(), 0u);
  EXPECT_TRUE(ledger().empty());
}

TEST_F(ReviewTest, WithEveryMilestoneDoneOnlyChangedFilesAreReviewed) {
  auto ai = link({review_rule(Json::object())});
  // With no open milestone there is no missing verdict to ask for, so changed files are the only
  // reason left for a review.
  run_sql([&](db::Connection& sql) { return sql.execute("UPDATE milestones SET status = 'done'"); });
  ASSERT_TRUE(review(*ai)->reviewed);  // the file is new to reviews
  EXPECT_FALSE(review(*ai)->reviewed);
  rewrite_file("essay/main.txt", "print(3)\n");
  ASSERT_TRUE(review(*ai)->reviewed);
  const auto sent_requests = requests("reviewWork");
  ASSERT_EQ(sent_requests.size(), 2u);
  EXPECT_TRUE(sent_requests[1]["input"]["milestone"].is_null());
}

TEST_F(ReviewTest, ReadQuestionsBringTheJudge) {
  run_sql([&](db::Connection& sql) {
    return sql.execute("UPDATE assignments SET questions = '[{\"label\":\"1\",\"text\":\"Why?\"}]' WHERE id = ?1",
                       essay);
  });
  auto ai = link({review_rule(Json::object())});
  ASSERT_TRUE(review(*ai));
  const auto params = requests("reviewWork").at(0);
  // Questions on the assignment add access for the judge route to the request, next to the
  // questions themselves.
  EXPECT_EQ(params["judge"], route_access(*ai, "judge").value());
  EXPECT_EQ(params["input"]["questions"], (Json{{{"label", "1"}, {"text", "Why?"}}}));
}

TEST_F(ReviewTest, RepliesThatDoNotFitStoreNothingButTheirCalls) {
  // Sets up a state with something to lose: a stored note from a finished review, then a changed
  // file that is synced but not reviewed. That change also keeps a review due for each bad reply
  // below.
  auto first = link({review_rule({{"notes", {{{"file", "essay/main.txt"}, {"text", "n"}}}}})});
  ASSERT_TRUE(review(*first));
  rewrite_file("essay/main.txt", "changed\n");
  ASSERT_TRUE(review(*first, false));  // synced, not reviewed
  const std::string before = stored();
  // The replies lack the review, give it as a string, give notes as an object instead of a list,
  // and give stillOpen as a number.
  const Json bad_replies[] = {Json{{"calls", {call_json()}}}, Json{{"review", "fine"}, {"calls", {call_json()}}},
                              Json{{"review", {{"notes", {{"x", 1}}}}}, {"calls", {call_json()}}},
                              Json{{"review", {{"stillOpen", 1}}}, {"calls", {call_json()}}}};
  std::size_t recorded = ledger().size();
  for (const Json& bad : bad_replies) {
    SCOPED_TRACE(bad.dump());
    auto ai = link({{{"method", "reviewWork"}, {"result", bad}}});
    const auto refused = review(*ai);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, "invalid_output");
    EXPECT_EQ(stored(), before);
    // The model calls were made even though the reply is refused, so each round adds one ledger
    // entry while the stored state stays the same.
    EXPECT_EQ(ledger().size(), ++recorded);
  }
  // An error from the component can list calls too, and they are recorded just like those of a
  // refused reply.
  auto failing =
      link({{{"method", "reviewWork"},
             {"error", {{"kind", "rate_limit"}, {"message", "Slow down."}, {"calls", {call_json()}}}}}});
  EXPECT_EQ(review(*failing).error().kind, "rate_limit");
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(ledger().size(), ++recorded);
}

TEST_F(ReviewTest, AFileTooLargeForAnyRequestIsNotReviewedAgainUntilItChanges) {
  // Each line is 39 characters with its line break, so the loop stops after 1026 lines, at 40,014
  // characters. That is the line count expected below.
  std::string big;
  while (big.size() <= 40'000) big += "a line of the student's very long file\n";
  add_file("essay/big.txt", big);
  auto ai = link({review_rule({{"evidence", {{"status", "pass"}}}})});
  const auto first = review(*ai);
  ASSERT_TRUE(first && first->reviewed);
  // The large file is named with its line count only; its text is not sent.
  EXPECT_EQ(requests("reviewWork")[0]["input"]["otherFiles"],
            (Json{{{"path", "essay/big.txt"}, {"lines", 1026}}}));
  // Nothing changed: the named file does not make every later check a paid review.
  EXPECT_FALSE(review(*ai)->reviewed);
  EXPECT_EQ(sent(), 1u);
  rewrite_file("essay/big.txt", big + "one more line\n");
  EXPECT_TRUE(review(*ai)->reviewed);
  EXPECT_EQ(sent(), 2u);
}

TEST_F(ReviewTest, AnUnchangedCourseFolderKeepsItsCatalogueRows) {
  auto ai = link({});
  // Compares row ids, not file names: deleting and inserting the same files again would leave the
  // names equal but could change the ids.
  const auto ids = [&] {
    return run_sql([&](db::Connection& sql) {
      std::vector<std::int64_t> found;
      for (const File& file : db::list_course_files(sql, course_id, std::nullopt)) found.push_back(file.id);
      return found;
    });
  };
  ASSERT_TRUE(review(*ai, false));
  const auto first = ids();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(review(*ai, false));
  EXPECT_EQ(ids(), first);
  add_file("essay/second.txt", "more");
  const auto synced = review(*ai, false);
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->files.size(), 2u);  // a new file on disk is catalogued and collected
}

}  // namespace
}  // namespace ardel::work
