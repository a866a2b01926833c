// The statistics a session ends with.

#include "session/session.hpp"
#include "setup/setup.hpp"

namespace ardel::session {

Json session_stats(db::Connection& connection, std::int64_t session_id) {
  db::Statement row = connection.prepare("SELECT started_at, ended_at FROM sessions WHERE id = ?1");
  row.bind_all(session_id);
  row.expect_row();
  const auto started = row.get<std::int64_t>(0);
  const std::int64_t ended = row.get<std::optional<std::int64_t>>(1).value_or(unix_now());
  const std::int64_t whole_minutes = (ended - started) / 60;
  const std::int64_t minutes = whole_minutes < 2 ? 1 : whole_minutes;

  const auto moves =
      connection.query_value<std::int64_t>("SELECT COUNT(*) FROM board_items WHERE session_id = ?1", session_id);
  // Blocks answered right at least once: never more than the blocks answered.
  const auto checks_right = connection.query_value<std::int64_t>(
      "SELECT COUNT(DISTINCT json_extract(payload, '$.blockId')) FROM events"
      " WHERE session_id = ?1 AND kind = 'answer' AND json_extract(payload, '$.correct') = 1",
      session_id);
  const auto checks = connection.query_value<std::int64_t>(
      "SELECT COUNT(DISTINCT json_extract(payload, '$.blockId')) FROM events WHERE session_id = ?1 AND kind = "
      "'answer'",
      session_id);
  const std::int64_t cards_added = cards_shown_in_session(connection, session_id);
  return Json{{"minutes", minutes},
              {"moves", moves},
              {"checksRight", checks_right},
              {"checks", checks},
              {"cardsAdded", cards_added}};
}

std::int64_t cards_shown_in_session(db::Connection& connection, std::int64_t session_id) {
  // Only object elements of a stored list are looked at: blocks written from a model reply
  // may be a string, a number or text that does not parse.
  return connection.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM cards WHERE id IN (SELECT json_extract(block.value, '$.id')"
      " FROM board_items, json_each(CASE WHEN json_valid(board_items.blocks) THEN CASE"
      " WHEN json_type(board_items.blocks) = 'array' THEN board_items.blocks END END) AS block"
      " WHERE board_items.session_id = ?1 AND block.type = 'object')",
      session_id);
}

}  // namespace ardel::session
