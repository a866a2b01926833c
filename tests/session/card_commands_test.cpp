// Flashcards through the runner: ratings reschedule cards exactly, due cards are listed and
// counted.

#include <gtest/gtest.h>

#include "session_fixture.hpp"

namespace ardel::testing {
namespace {

// Two tests drive cards through the runner: one queues a batch of ratings and reads the
// rescheduled rows back with SQL, the other asks for lists and counts of due cards. Each row of
// the first test seeds one card, gives it ratings in order and states what must be stored after
// the last. The row's name doubles as the card's id, so names must be unique.
struct RatingCase {
  const char* name;
  double interval;  // the card's state before the ratings
  double ease;
  std::vector<const char*> ratings;
  double interval_after;
  double ease_after;
  std::int64_t lapses;
  std::int64_t due_in;  // seconds after the last rating
};

class CardCommandsTest : public SessionDbTest {};

TEST_F(CardCommandsTest, RatingsScheduleCardsExactly) {
  // A first good gives 1 day and later ones multiply interval by ease; hard multiplies by 1.2 and
  // takes 0.15 off the ease; easy multiplies by ease and 1.3 and adds 0.15. So then_easy gets 7.5
  // * 2.35 * 1.3 = 22.9125 days, or 1'979'640 seconds. Again sets the interval to 0 and takes 0.2
  // off the ease, which stops at 1.3. An interval of 0 comes due after 600 seconds, and 36'500
  // days is the cap.
  const RatingCase cases[] = {
      {"new_good", 0, 2.5, {"good"}, 1, 2.5, 0, 86'400},
      {"new_good_twice", 0, 2.5, {"good", "good"}, 2.5, 2.5, 0, 216'000},
      {"new_good_three_times", 0, 2.5, {"good", "good", "good"}, 6.25, 2.5, 0, 540'000},
      {"then_hard", 0, 2.5, {"good", "good", "good", "hard"}, 7.5, 2.35, 0, 648'000},
      {"then_easy", 0, 2.5, {"good", "good", "good", "hard", "easy"}, 22.9125, 2.5, 0, 1'979'640},
      {"new_easy", 0, 2.5, {"easy"}, 4, 2.65, 0, 345'600},
      {"new_hard", 0, 2.5, {"hard"}, 1, 2.35, 0, 86'400},
      {"new_again", 0, 2.5, {"again"}, 0, 2.3, 1, 600},
      {"good_after_again", 0, 2.5, {"again", "good"}, 1, 2.3, 1, 86'400},
      {"again_floor", 5, 1.35, {"again"}, 0, 1.3, 1, 600},
      {"hard_floor", 2, 1.4, {"hard"}, 2.4, 1.3, 0, 207'360},
      {"capitalised_is_good", 0, 2.5, {"Good"}, 1, 2.5, 0, 86'400},
      {"unknown_is_good", 2, 2.0, {"meh"}, 4, 2.0, 0, 345'600},
      {"easy_no_ceiling", 2, 3.0, {"easy"}, 7.8, 3.15, 0, 673'920},
      {"zero_ease_due_in_ten_minutes", 3, 0, {"good"}, 0, 0, 0, 600},
      {"interval_capped", 30'000, 2.5, {"good"}, 36'500, 2.5, 0, 3'153'600'000},
      {"huge_ease_capped", 36'500, 1e300, {"easy"}, 36'500, 1e300 + 0.15, 0, 3'153'600'000},
  };
  const std::int64_t course = add_course("Bio");
  std::vector<Json> calls;
  for (const auto& c : cases) {
    add_card(c.name, course, c.interval, c.ease);
    for (const char* rating : c.ratings)
      calls.push_back(call("review_card", {{"cardId", c.name}, {"rating", rating}}));
  }
  calls.push_back(call("review_card", {{"cardId", "no-such-card"}, {"rating", "easy"}}));
  // The clock is read on both sides of the run because the moment of a rating isn't known; due_at
  // must lie between the two readings, each plus due_in.
  const std::int64_t before = seconds_now();
  const auto answers = run(calls);
  const std::int64_t after = seconds_now();
  for (const auto& [seq, answer] : answers) EXPECT_EQ(answer, nullptr) << seq;
  ASSERT_EQ(answers.size(), calls.size());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(value<double>("SELECT interval_days FROM cards WHERE id = ?1", c.name), c.interval_after);
    EXPECT_DOUBLE_EQ(value<double>("SELECT ease FROM cards WHERE id = ?1", c.name), c.ease_after);
    EXPECT_EQ(value<std::int64_t>("SELECT reps FROM cards WHERE id = ?1", c.name),
              static_cast<std::int64_t>(c.ratings.size()));
    EXPECT_EQ(value<std::int64_t>("SELECT lapses FROM cards WHERE id = ?1", c.name), c.lapses);
    const auto due = value<std::int64_t>("SELECT due_at FROM cards WHERE id = ?1", c.name);
    EXPECT_GE(due, before + c.due_in);
    EXPECT_LE(due, after + c.due_in);
  }
  // Rating no-such-card was answered with null and must not have created a row.
  EXPECT_EQ(value<std::int64_t>("SELECT COUNT(*) FROM cards"), static_cast<std::int64_t>(std::size(cases)));
}

TEST_F(CardCommandsTest, DueCardsAreListedOldestFirstAndCountedBeyondTheLimit) {
  const std::int64_t bio = add_course("Bio");
  const std::int64_t chem = add_course("Chem");
  const std::int64_t now = seconds_now();
  add_card("later", bio, 0, 2.5, now + 3600);
  add_card("bio-old", bio, 0, 2.5, now - 500);
  add_card("chem-older", chem, 0, 2.5, now - 900);
  // A null or missing courseId covers both courses. An id must be a JSON integer: 1.0 and "1" are
  // answered with an error instead of being converted.
  const auto few = run({call("due_cards", {{"courseId", nullptr}}), call("due_cards", {{"courseId", bio}}),
                        call("due_count", Json::object()), call("due_count", {{"courseId", chem}}),
                        call("due_cards", {{"courseId", 1.0}}), call("due_count", {{"courseId", "1"}})});
  EXPECT_EQ(few.at(0), Json::parse(R"([
    {"id":"chem-older","courseId":2,"concept":"c","front":"f","back":"b","dueAt":)" +
                                   std::to_string(now - 900) +
                                   R"(,"intervalDays":0.0,"reps":0},
    {"id":"bio-old","courseId":1,"concept":"c","front":"f","back":"b","dueAt":)" +
                                   std::to_string(now - 500) + R"(,"intervalDays":0.0,"reps":0}])"));
  ASSERT_EQ(few.at(1).size(), 1u);
  EXPECT_EQ(few.at(1)[0]["id"], "bio-old");
  EXPECT_EQ(few.at(2), 2);
  EXPECT_EQ(few.at(3), 1);
  for (int refused : {4, 5}) {
    ASSERT_TRUE(few.at(refused).contains("err"));
    EXPECT_TRUE(few.at(refused)["err"].is_string()) << few.at(refused);
  }

  // With the two older cards this makes 207 due, but the list stops at 200. The i % 7 makes due
  // times repeat, so neighbours may be equal and the order check uses <=.
  for (int i = 0; i < 205; ++i) add_card("many" + std::to_string(i), bio, 0, 2.5, now - 100 + i % 7);
  const auto many = run({call("due_cards", {{"courseId", nullptr}}), call("due_count", {{"courseId", nullptr}})});
  EXPECT_EQ(many.at(0).size(), 200u);
  EXPECT_EQ(many.at(0)[0]["id"], "chem-older");
  for (std::size_t i = 1; i < many.at(0).size(); ++i)
    EXPECT_LE(many.at(0)[i - 1]["dueAt"].get<std::int64_t>(), many.at(0)[i]["dueAt"].get<std::int64_t>());
  EXPECT_EQ(many.at(1), 207);
}

}  // namespace
}  // namespace ardel::testing
