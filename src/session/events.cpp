// Student events: one row and one sentence per thing the student does, with the card and
// mastery follow-ups; and a session's recent activity for the model.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "session/move_sql.hpp"
#include "session/session.hpp"

namespace ardel::session {
namespace {

// Null means that the value is no object or lacks the key; a member that is itself JSON null still
// gives a pointer. The pointer leads into `value` and lasts only as long as that does.
const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

// A missing member and one that is not a string both read as empty text, so an odd event still
// gets its sentence.
std::string text_of(const Json& event, const char* key) {
  const Json* value = member(event, key);
  return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// The member as a whole number that fits a signed 64-bit integer.
std::optional<std::int64_t> whole_number(const Json& event, const char* key) {
  const Json* value = member(event, key);
  if (value == nullptr) return std::nullopt;
  // The library's is_number_integer is also true for unsigned numbers. They are kept out here so
  // that the next branch can refuse those above the signed maximum.
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  if (value->is_number_unsigned()) {
    const auto unsigned_value = value->get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value->is_number_float()) {
    const double number = value->get<double>();
    // The bounds are -2^63, which fits and is accepted, and 2^63, which does not. So 3.0 reads as
    // 3, while 3.5, infinities and anything from 2^63 up give none.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9.2233720368547758e18 ||
        number >= 9.2233720368547758e18)
      return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

// The concept taught by the board item, when the item's move names one.
std::optional<std::string> item_concept(db::Connection& connection, const std::optional<std::string>& item_key) {
  // No item, an unknown item and a move without a concept text all end as none, which later means
  // no suffix in the sentence and no change to mastery.
  if (!item_key) return std::nullopt;
  db::Statement row = connection.prepare("SELECT move FROM board_items WHERE key = ?1");
  row.bind_all(*item_key);
  if (!row.step()) return std::nullopt;
  const std::string concept_name = text_of(stored_value_or_null(row.get<std::string>(0)), "concept");
  if (concept_name.empty()) return std::nullopt;
  return concept_name;
}

// Builds the sentence that is stored with the event and later shown to the model. A "rate" event
// with rating "hard" on the concept limits reads: rated a flashcard on limits "hard". A kind with
// no sentence of its own is given by its bare name.
std::string event_sentence(std::string_view kind, const Json& event,
                           const std::optional<std::string>& concept_name) {
  const std::string suffix = concept_name ? " on " + *concept_name : std::string();
  if (kind == "rate") return "rated a flashcard" + suffix + " \"" + text_of(event, "rating") + "\"";
  if (kind == "hint")
    return "opened hint step " + std::to_string(whole_number(event, "step").value_or(1)) + suffix;
  if (kind == "flip") return "turned over a flashcard" + suffix;
  if (kind == "answer") {
    const Json* correct = member(event, "correct");
    // Anything but a true boolean counts as wrong, the same rule that record_session_event applies
    // to mastery.
    const bool right = correct != nullptr && correct->is_boolean() && correct->get<bool>();
    return "answered a check" + suffix + (right ? ": right" : ": wrong");
  }
  if (kind == "open-source") return "opened a source" + suffix;
  if (kind == "request") {
    // A missing, malformed or non-positive count falls back to the plain question below.
    const std::int64_t photos = whole_number(event, "photos").value_or(0);
    if (photos >= 1) {
      const std::string count = photos == 1 ? std::string("a photo") : std::to_string(photos) + " photos";
      return "sent " + count + " of their work: \"" + text_of(event, "text") + "\"";
    }
    return "asked: \"" + text_of(event, "text") + "\"";
  }
  if (kind == "work_check") return "asked you to check their saved files: " + text_of(event, "summary");
  if (kind == "done_claim") return "said they finished the milestone \"" + text_of(event, "milestone") + "\"";
  if (kind == "milestone_done") return "the milestone \"" + text_of(event, "milestone") + "\" was confirmed done";
  return std::string(kind);
}

bool uses_concept(std::string_view kind) {
  return kind == "rate" || kind == "hint" || kind == "flip" || kind == "answer" || kind == "open-source";
}

}  // namespace

// Stores the event first and then acts on it: an answer updates mastery, and a rating reschedules
// the card. The row is written even when the follow-up has too little to work on.
void record_session_event(db::Connection& connection, std::int64_t session_id, std::int64_t course_id,
                          const std::optional<std::string>& item_key, const Json& event) {
  const Json* type = member(event, "type");
  const std::string kind = type != nullptr && type->is_string() ? type->get<std::string>() : "other";
  const std::optional<std::string> concept_name = item_concept(connection, item_key);
  const std::string sentence = event_sentence(kind, event, uses_concept(kind) ? concept_name : std::nullopt);

  connection.execute("INSERT INTO events (session_id, item_key, kind, payload, text) VALUES (?1, ?2, ?3, ?4, ?5)",
                     session_id, item_key, kind, to_json_text(event), sentence);

  if (kind == "answer" && concept_name) {
    const Json* correct = member(event, "correct");
    const bool right = correct != nullptr && correct->is_boolean() && correct->get<bool>();
    // The count includes the row just inserted, so the first answer to a block gives 1 and passes
    // true below, and a second gives 2 and passes false.
    const auto answers = connection.query_value<std::int64_t>(
        "SELECT COUNT(*) FROM events WHERE session_id = ?1 AND item_key IS ?2 AND kind = 'answer'"
        " AND json_extract(payload, '$.blockId') = ?3",
        session_id, item_key, text_of(event, "blockId"));
    update_mastery(connection, course_id, *concept_name, right, answers < 2);
  } else if (kind == "rate") {
    const Json* card = member(event, "blockId");
    // The block id of a rating is the card's id. Without it no card is rescheduled, while a
    // missing rating still counts as "good".
    if (card != nullptr && card->is_string()) {
      const Json* rating = member(event, "rating");
      rate_card(connection, card->get_ref<const std::string&>(),
                rating != nullptr && rating->is_string() ? rating->get_ref<const std::string&>() : "good");
    }
  }
}

void record_event_in_open_sessions(db::Connection& connection, std::int64_t assignment_id,
                                   std::string_view title) {
  db::Statement rows =
      connection.prepare("SELECT id, course_id FROM sessions WHERE assignment_id = ?1 AND ended_at IS NULL");
  rows.bind_all(assignment_id);
  // The sessions are collected before any event is recorded, so the inserts do not run in the
  // middle of this read.
  std::vector<std::pair<std::int64_t, std::int64_t>> open;
  while (rows.step()) open.emplace_back(rows.get<std::int64_t>(0), rows.get<std::int64_t>(1));
  const Json event{{"type", "milestone_done"}, {"milestone", title}};
  for (const auto& [session_id, course_id] : open)
    record_session_event(connection, session_id, course_id, std::nullopt, event);
}

// Returns events and moves oldest first, though both are read newest first so that the limits keep
// the latest. Without `newest_moves` the moves have no cap, and without the window both lists may
// reach back to the session's start.
RecentActivity recent_session_context(db::Connection& connection, std::int64_t session_id, std::int64_t limit,
                                      bool milestone_window, std::optional<std::int64_t> milestone_id,
                                      std::optional<std::size_t> newest_moves) {
  std::int64_t first_event = 0;
  if (milestone_window) {
    // The completing event itself stays in the window, since the query below takes ids from this
    // one on. With none yet, 0 lets every event through.
    first_event = connection.query_value<std::int64_t>(
        "SELECT COALESCE(MAX(id), 0) FROM events WHERE session_id = ?1 AND kind = 'milestone_done'", session_id);
  }

  RecentActivity activity;
  db::Statement events = connection.prepare(
      "SELECT text FROM events WHERE session_id = ?1 AND kind != 'flip' AND id >= ?3 ORDER BY id DESC LIMIT ?2");
  // Flips are left out in the query itself, so they do not use up the limit.
  events.bind_all(session_id, limit, first_event);
  while (events.step()) activity.events.push_back(events.get<std::string>(0));
  std::reverse(activity.events.begin(), activity.events.end());

  // The board from its newest item back to the window's first one, so only the items a
  // caller keeps are read. With the window on, the window starts at the latest item that
  // posted a milestone as done, or just after the latest item of another milestone,
  // whichever comes later; each row says whether it is one of those.
  db::Statement moves = connection.prepare(
      "SELECT move,"
      " COALESCE(?2 AND " ARDEL_MOVE_KEY("$.action") " = 'milestone_done', 0),"
      " COALESCE(?2 AND ?3 IS NOT NULL"
      " AND " ARDEL_MOVE_KEY("$.milestoneId") " IS NOT NULL"
      " AND " ARDEL_MOVE_KEY("$.milestoneId") " != ?3"
      " AND " ARDEL_MOVE_KEY("$.action") " != 'milestone_done', 0)"
      " FROM board_items WHERE session_id = ?1 ORDER BY position DESC");
  // With the window off both flags come out 0, and the walk ends only at the cap or at the end of
  // the board.
  moves.bind_all(session_id, milestone_window, milestone_id);
  std::vector<Json> kept;  // newest first
  // The cap counts moves kept, not rows read, so skipped student and work-check items do not use
  // it up. It is tested before the step, so no row is fetched in vain.
  while ((!newest_moves || kept.size() < *newest_moves) && moves.step()) {
    // Tested before the row is kept, whereas the other flag is tested after. Say milestone 2 is
    // current and the board, newest first, holds an item of 2, the item that posted 1 as done, and
    // an older item of 1: the first two are kept and the walk stops at the second.
    if (moves.get<bool>(2)) break;  // another milestone's item: the window starts after it
    // A row without text, or whose text does not parse, is skipped, but it can still end the
    // window below.
    if (moves.column_type(0) == db::StorageClass::Text) {
      auto move = parse_json_text(moves.get<std::string>(0));
      const std::string action = move ? text_of(*move, "action") : std::string();
      if (move && action != "work_check" && action != "student") kept.push_back(std::move(*move));
    }
    if (moves.get<bool>(1)) break;  // the window starts at it
  }
  std::reverse(kept.begin(), kept.end());
  // An absent member is copied as null, so the compact moves have the same keys whatever the
  // stored move lacked.
  const auto copied = [](const Json& move, const char* key) {
    const Json* value = member(move, key);
    return value != nullptr ? *value : Json(nullptr);
  };
  for (std::size_t i = 0; i < kept.size(); ++i) {
    Json compact{{"action", copied(kept[i], "action")}, {"concept", copied(kept[i], "concept")}};
    // Only the last three moves carry their texts; older ones keep just action and concept. Of 12
    // moves these are indexes 9 to 11. Adding to i rather than subtracting from the size avoids
    // unsigned wraparound when there are fewer than three.
    if (i + 3 >= kept.size()) {
      compact["focus"] = copied(kept[i], "focus");
      compact["say"] = copied(kept[i], "say");
      compact["reply"] = copied(kept[i], "reply");
    }
    activity.moves.push_back(std::move(compact));
  }
  return activity;
}

}  // namespace ardel::session
