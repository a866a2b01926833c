// The session store: session rows, board items, claim state, idle rules and the end write.

#include <string>

#include "session/milestone_link.hpp"
#include "session/move_sql.hpp"
#include "session/session.hpp"
#include "setup/setup.hpp"

namespace ardel::session {
namespace {

// The last activity of the session row `s`: its start, its newest board item, its newest event.
constexpr std::string_view kLastActivity =
    "MAX(s.started_at,"
    " COALESCE((SELECT MAX(created_at) FROM board_items WHERE session_id = s.id), 0),"
    " COALESCE((SELECT MAX(at) FROM events WHERE session_id = s.id), 0))";

// Gives 0 when the session has no event of that kind, so callers can compare ids without handling
// a missing one.
std::int64_t newest_event_id(db::Connection& connection, std::int64_t session_id, std::string_view kind) {
  return connection.query_value<std::int64_t>(
      "SELECT COALESCE(MAX(id), 0) FROM events WHERE session_id = ?1 AND kind = ?2", session_id, kind);
}

//! A card row for each flashcard block of an item (an id already stored adds none).
void insert_cards(db::Connection& connection, std::int64_t course_id, const ItemSlot& slot, const Json& blocks,
                  const Json& move) {
  // A value that is not an object, a missing key and a member that is not a string all give an
  // empty text, so an oddly shaped block still yields a card row instead of an exception.
  const auto text_or_empty = [](const Json& value, const char* key) {
    if (!value.is_object()) return std::string();
    const auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  const std::string concept_name = text_or_empty(move, "concept");
  db::Statement insert_card = connection.prepare(
      "INSERT OR IGNORE INTO cards (id, course_id, concept, front, back) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const Json& block : blocks) {
    if (!block.is_object()) continue;
    const auto type = block.find("type");
    if (type == block.end() || *type != "flashcard") continue;
    const auto id = block.find("id");
    // A block without a string id uses the key of its item as the card id, for example "s7-3".
    const std::string card_id = id != block.end() && id->is_string() ? id->get<std::string>() : slot.key;
    insert_card.run(card_id, course_id, concept_name, text_or_empty(block, "front"), text_or_empty(block, "back"));
  }
}

}  // namespace

// Reads everything about a session except its board items and leaves `items` empty;
// load_session_view adds those. An unknown id gives nullopt.
std::optional<SessionView> load_session_head(db::Connection& connection, std::int64_t session_id) {
  db::Statement row = connection.prepare(
      "SELECT id, course_id, assignment_id, started_at, ended_at, summary, track FROM sessions WHERE id = ?1");
  row.bind_all(session_id);
  if (!row.step()) return std::nullopt;
  SessionView view;
  view.id = row.get<std::int64_t>(0);
  view.course_id = row.get<std::int64_t>(1);
  view.assignment_id = row.get<std::optional<std::int64_t>>(2);
  view.started_at = row.get<std::int64_t>(3);
  view.ended_at = row.get<std::optional<std::int64_t>>(4);
  const auto summary = row.get<std::optional<std::string>>(5);
  // A session that has no summary yet shows JSON null here.
  view.summary = summary ? stored_value_or_null(*summary) : Json(nullptr);
  view.track = row.get<std::string>(6);

  // A milestone is looked up only for an assignment session that still has its assignment. The
  // claim is checked only when there is a current milestone, since it would otherwise refer to
  // nothing; in the other cases `claim_pending` keeps its initial value.
  if (view.track == "assignment" && view.assignment_id) {
    view.milestone = current_milestone(connection, *view.assignment_id);
    if (view.milestone) view.claim_pending = done_claim_state(connection, session_id);
  }
  return view;
}

std::optional<SessionView> load_session_view(db::Connection& connection, std::int64_t session_id) {
  std::optional<SessionView> view = load_session_head(connection, session_id);
  if (!view) return std::nullopt;
  db::Statement items = connection.prepare(
      "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = ?1 ORDER BY position");
  items.bind_all(session_id);
  while (items.step()) {
    const std::string blocks = items.get<std::string>(2);
    const std::string move = items.get<std::string>(3);
    view->items.push_back(
        board_item_from_row(BoardItemRow{items.get<std::string>(0), items.get<std::optional<std::string>>(1),
                                         blocks, move, items.get<std::int64_t>(4)}));
  }
  return view;
}

// A claim is pending while no "milestone_done" event is newer than it. Event ids are compared, not
// times, so two events within one second still have an order: claim 12 with done 9 is pending,
// claim 12 with done 15 is settled. A claim with no done event at all compares against 0 and is
// pending.
bool done_claim_state(db::Connection& connection, std::int64_t session_id) {
  const std::int64_t claim = newest_event_id(connection, session_id, "done_claim");
  if (claim <= 0) return false;
  return newest_event_id(connection, session_id, "milestone_done") < claim;
}

// Makes the slot for the next item from the number of items stored: a session 7 holding three
// items gives key "s7-3" and position 3, as positions start at 0. This relies on items staying on
// the board, because deleting one would make the count return to a slot already used. The slot is
// not reserved, so no other item of the session may be inserted before the caller uses it.
ItemSlot board_item_count(db::Connection& connection, std::int64_t session_id) {
  const auto count =
      connection.query_value<std::int64_t>("SELECT COUNT(*) FROM board_items WHERE session_id = ?1", session_id);
  return ItemSlot{"s" + std::to_string(session_id) + "-" + std::to_string(count), count};
}

void append_student_item(db::Connection& connection, std::int64_t session_id, std::string_view text,
                         const std::vector<std::string>& photos) {
  db::Statement last = connection.prepare(
      "SELECT move FROM board_items WHERE session_id = ?1 ORDER BY position DESC, rowid DESC LIMIT 1");
  last.bind_all(session_id);
  // An empty board gives an empty object, which matches no message, so the first one is stored.
  const Json last_move = last.step() ? stored_object(last.get<std::string>(0)) : Json::object();

  // The same message again (same text, same pictures) is one item.
  const Json sent_photos(photos);
  // A message without pictures is stored without a "photos" member. Reading that absence as an
  // empty array lets it equal an empty `photos` argument.
  const auto last_photos = last_move.find("photos");
  const Json shown_photos =
      last_photos != last_move.end() && last_photos->is_array() ? *last_photos : Json::array();
  const auto last_action = last_move.find("action");
  const auto last_text = last_move.find("text");
  // Only the newest item is compared, so the same text sent again after another item has followed
  // is stored as a new message. The string test has to come before get_ref, which throws on
  // another type.
  if (last_action != last_move.end() && *last_action == "student" && last_text != last_move.end() &&
      last_text->is_string() && last_text->get_ref<const std::string&>() == text && shown_photos == sent_photos) {
    return;
  }

  Json move{{"action", "student"}, {"text", text}};
  if (!photos.empty()) move["photos"] = sent_photos;
  const ItemSlot slot = board_item_count(connection, session_id);
  connection.execute(
      "INSERT INTO board_items (key, session_id, position, say, blocks, move) VALUES (?1, ?2, ?3, NULL, '[]', ?4)",
      slot.key, session_id, slot.position, to_json_text(move));
}

// The caller supplies the slot, normally from board_item_count, and it also provides the fallback
// id for cards.
void insert_board_item(db::Connection& connection, std::int64_t session_id, std::int64_t course_id,
                       const ItemSlot& slot, const std::optional<std::string>& say, const Json& blocks,
                       const Json& move) {
  // The item and its cards are stored together or not at all: a kill or a failing insert
  // never leaves the item on the board with some of its cards missing.
  db::Transaction transaction(connection);
  connection.execute(
      "INSERT INTO board_items (key, session_id, position, say, blocks, move) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
      slot.key, session_id, slot.position, say, to_json_text(blocks), to_json_text(move));
  // Blocks of another JSON type are stored with the item but give no cards; looping over an object
  // would visit its member values as if they were blocks.
  if (blocks.is_array()) insert_cards(connection, course_id, slot, blocks, move);
  transaction.commit();
}

// Without a claim the time bound falls to 0 and the whole board is counted. Items created in the
// same second as the claim count as after it. Work checks and student messages are left out.
std::int64_t items_since_done_claim(db::Connection& connection, std::int64_t session_id) {
  // The time comes first, so only the items since the claim have their move read.
  return connection.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM board_items WHERE session_id = ?1"
      " AND created_at >= COALESCE((SELECT at FROM events WHERE session_id = ?1 AND kind = 'done_claim'"
      " ORDER BY id DESC LIMIT 1), 0)"
      " AND " ARDEL_MOVE_KEY("$.action") " NOT IN ('work_check', 'student')",
      session_id);
}

// Looks through the boards of all sessions, not just the current one.
bool milestone_on_board(db::Connection& connection, std::int64_t milestone_id) {
  // Newest items first: a milestone that is on a board is usually on the latest items.
  db::Statement row = connection.prepare(
      "SELECT 1 FROM board_items WHERE " ARDEL_MOVE_KEY("$.milestoneId") " = ?1 ORDER BY rowid DESC LIMIT 1");
  row.bind_all(milestone_id);
  return row.step();
}

// Ended sessions count too; the highest id is taken as the latest.
std::optional<std::int64_t> latest_course_session(db::Connection& connection, std::int64_t course_id) {
  db::Statement row = connection.prepare(
      "SELECT id FROM sessions WHERE course_id = ?1 AND track = 'course' ORDER BY id DESC LIMIT 1");
  row.bind_all(course_id);
  if (!row.step()) return std::nullopt;
  return row.get<std::int64_t>(0);
}

// Covers both tracks. A session whose last activity lies exactly kIdleSeconds back is already
// idle; open_or_resume_session uses the strict opposite, so at a given moment an open session is
// either idle or resumable, never both.
std::vector<std::int64_t> find_idle_open_sessions(db::Connection& connection, std::int64_t course_id) {
  db::Statement rows =
      connection.prepare("SELECT s.id FROM sessions s WHERE s.course_id = ?1 AND s.ended_at IS NULL AND " +
                         std::string(kLastActivity) + " <= ?2");
  rows.bind_all(course_id, unix_now() - kIdleSeconds);
  std::vector<std::int64_t> ids;
  while (rows.step()) ids.push_back(rows.get<std::int64_t>(0));
  return ids;
}

std::int64_t open_or_resume_session(db::Connection& connection, std::int64_t course_id,
                                    std::optional<std::int64_t> assignment_id, std::string_view track) {
  // The assignment track needs an assignment id; without one, or with any other track text, the
  // session belongs to the course track.
  const std::string_view effective = track == "assignment" && assignment_id ? "assignment" : "course";
  const std::int64_t idle_before = unix_now() - kIdleSeconds;

  // An assignment session is resumed only for the same assignment, while a course session is
  // resumed whatever assignment it is linked to.
  db::Statement resumable = connection.prepare(
      "SELECT s.id FROM sessions s WHERE s.course_id = ?1 AND s.ended_at IS NULL AND s.track = ?2"
      " AND (?2 != 'assignment' OR s.assignment_id IS ?3) AND " +
      std::string(kLastActivity) + " > ?4 ORDER BY s.id DESC LIMIT 1");
  resumable.bind_all(course_id, effective, assignment_id, idle_before);
  if (resumable.step()) {
    const auto found = resumable.get<std::int64_t>(0);
    // A resumed course session is linked to the assignment now asked for; without one, the earlier
    // link stays.
    if (assignment_id)
      connection.execute("UPDATE sessions SET assignment_id = ?1 WHERE id = ?2", *assignment_id, found);
    return found;
  }

  // Nothing can be resumed, so all sessions of the course still open are ended, on either track,
  // including idle ones whose reflection failed in start_session. Each ends at its own last
  // activity, not now, which keeps idle time out of session_stats: started at 1000 and last active
  // at 1600 gives 10 minutes. This must run before the insert, or the new session would be closed
  // as well.
  connection.execute("UPDATE sessions AS s SET ended_at = " + std::string(kLastActivity) +
                         " WHERE s.course_id = ?1 AND s.ended_at IS NULL",
                     course_id);
  connection.execute("INSERT INTO sessions (course_id, assignment_id, track) VALUES (?1, ?2, ?3)", course_id,
                     assignment_id, effective);
  // Must directly follow the insert, since another insert on this connection would change the id
  // returned.
  return connection.last_insert_rowid();
}

// Can be repeated: the first end time stays, the summary is replaced, and a missing plan leaves
// the stored one in place. An unknown session id changes nothing and raises no error here.
void store_session_end(db::Connection& connection, std::int64_t session_id, const Json& summary,
                       const std::optional<std::string>& plan) {
  connection.execute(
      "UPDATE sessions SET ended_at = COALESCE(ended_at, unixepoch()), summary = ?1, plan = COALESCE(?2, plan)"
      " WHERE id = ?3",
      to_json_text(summary), plan, session_id);
}

}  // namespace ardel::session
