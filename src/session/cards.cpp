// Flashcard scheduling by spaced repetition, and the cards that are due.

#include <algorithm>
#include <cmath>
#include <limits>

#include "session/session.hpp"
#include "setup/setup.hpp"

namespace ardel::session {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr std::int64_t kRetrySeconds = 600;
constexpr double kEaseFloor = 1.3;

// Whole seconds in `days`, toward zero, saturating at the integer range; not a number is 0.
std::int64_t day_seconds(double days) {
  const double seconds = days * kSecondsPerDay;
  if (std::isnan(seconds)) return 0;
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // As a double the maximum rounds up to 2^63, which does not fit the integer, so equality must
  // saturate too. Converting a double outside the range would be undefined behaviour.
  if (seconds >= static_cast<double>(kMax)) return kMax;
  if (seconds <= static_cast<double>(kMin)) return kMin;
  return static_cast<std::int64_t>(seconds);
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  // A sum can overflow only when both numbers have the same sign, so the sign of b tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &sum))
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  return sum;
}

}  // namespace

// Works on plain values and takes the time from the caller. A rating other than "again", "hard" or
// "easy" counts as "good".
CardSchedule next_schedule(double interval, double ease, std::string_view rating, std::int64_t now) {
  CardSchedule next;
  if (rating == "again") {
    next.interval_days = 0.0;
    // The ease stops at the floor: 1.4 becomes 1.3, not 1.2. The interval restarts at zero, yet
    // the card is due after the retry delay rather than at once.
    next.ease = std::max(ease - 0.2, kEaseFloor);
    next.lapses_added = 1;
    next.due_at = saturating_add(now, kRetrySeconds);
    return next;
  }
  bool grown = false;  // "easy" and "good" on a card that has been learnt
  if (rating == "hard") {
    // Grows slowly but never to less than a day: 10 days become 12, and 0 days become 1.
    next.interval_days = std::max(interval * 1.2, 1.0);
    next.ease = std::max(ease - 0.15, kEaseFloor);
  } else if (rating == "easy") {
    grown = interval >= 1.0;
    // From 10 days at ease 2.5, "easy" gives 32.5 days and "good" below gives 25. A card under one
    // day has nothing worth multiplying and gets a fixed start of 4 days or 1.
    next.interval_days = grown ? interval * ease * 1.3 : 4.0;
    next.ease = ease + 0.15;
  } else {
    grown = interval >= 1.0;
    next.interval_days = grown ? interval * ease : 1.0;
    next.ease = ease;
  }
  // Must come before the cap, because std::min would hand a NaN first argument straight back.
  if (std::isnan(next.interval_days)) next.interval_days = 0.0;
  next.interval_days = std::min(next.interval_days, kMaxIntervalDays);
  // A learnt card whose product came out as zero or as no number would otherwise be due again this
  // very second, so it gets the retry delay.
  next.due_at = grown && next.interval_days == 0.0 ? saturating_add(now, kRetrySeconds)
                                                   : saturating_add(now, day_seconds(next.interval_days));
  return next;
}

// An unknown card id changes nothing and reports nothing.
void rate_card(db::Connection& connection, std::string_view card_id, std::string_view rating) {
  db::Statement row = connection.prepare("SELECT interval_days, ease, reps FROM cards WHERE id = ?1");
  row.bind_all(card_id);
  if (!row.step()) return;
  const auto interval = row.get<double>(0);
  const auto ease = row.get<double>(1);
  const auto reps = row.get<std::int64_t>(2);
  const CardSchedule next = next_schedule(interval, ease, rating, unix_now());
  // The new count of reps is computed here rather than in the SQL so that it stops at the integer
  // limit.
  connection.execute(
      "UPDATE cards SET interval_days = ?1, ease = ?2, reps = ?3, lapses = lapses + ?4, due_at = ?5 WHERE id = ?6",
      next.interval_days, next.ease, saturating_add(reps, 1), next.lapses_added, next.due_at, card_id);
}

std::vector<Card> list_due_cards(db::Connection& connection, std::optional<std::int64_t> course_id,
                                 std::int64_t limit) {
  db::Statement rows = connection.prepare(course_id ? kDueCardsOfCourseSql : kDueCardsSql);
  rows.bind_all(unix_now(), course_id, limit);
  std::vector<Card> cards;
  while (rows.step()) cards.push_back(card_from_row(rows));
  return cards;
}

std::int64_t count_due_cards(db::Connection& connection, std::optional<std::int64_t> course_id) {
  if (course_id) return connection.query_value<std::int64_t>(kDueCountOfCourseSql, unix_now(), *course_id);
  return connection.query_value<std::int64_t>(kDueCountSql, unix_now());
}

// Columns are read by position, so a query whose rows come here must select them in exactly this
// order and with these types.
Card card_from_row(const db::Statement& row) {
  return Card{row.get<std::string>(0), row.get<std::int64_t>(1), row.get<std::string>(2),
              row.get<std::string>(3), row.get<std::string>(4),  row.get<std::int64_t>(5),
              row.get<double>(6),      row.get<std::int64_t>(7)};
}

}  // namespace ardel::session
