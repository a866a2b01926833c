// The session view as the reply's JSON text, with the board's stored JSON passed through.

#include <stdexcept>
#include <string>

#include "session/session.hpp"
#include "session/stored_json.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kEmptyItemsEnd = "\"items\":[]}";

// The text as a JSON string; plain printable ASCII is written as it is, as the writer does.
void append_text(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
      out += to_json_text(Json(std::string(text)));
      return;
    }
  }
  out += '"';
  out += text;
  out += '"';
}

// A member's text when it is a string (a string in the writer's form starts with a quote).
std::string_view string_or_null(std::string_view member) {
  return !member.empty() && member.front() == '"' ? member : std::string_view("null");
}

std::string_view value_or_null(std::string_view member) { return member.empty() ? "null" : member; }

// The item as `to_json(OrderedJson&, const BoardItem&)` writes what `board_item_from_row`
// reads from the same row, for blocks that are a list and a move that is an object, both in
// the writer's form.
void append_passed_item(std::string& out, const BoardItemRow& row, const MoveMembers& move) {
  out += "{\"key\":";
  append_text(out, row.key);
  out += ",\"say\":";
  if (row.say) {
    append_text(out, *row.say);
  } else {
    out += "null";
  }
  out += ",\"blocks\":";
  out += row.blocks;
  out += ",\"wrapUp\":";
  out += move.action == "\"wrap_up\"" ? "true" : "false";
  out += ",\"handoff\":";
  out += string_or_null(move.handoff);
  out += ",\"workInEditor\":";
  out += move.work_in_editor == "true" || move.work_in_editor == "false" ? move.work_in_editor : "null";
  out += ",\"milestone\":";
  if (move.done_title.empty()) {
    out += "null";
  } else {
    out += "{\"done\":";
    out += move.done_title;
    out += ",\"next\":";
    out += value_or_null(move.next_title);
    out += '}';
  }
  out += ",\"reply\":";
  out += string_or_null(move.reply);
  out += ",\"tryQuestion\":";
  out += string_or_null(move.try_question);
  out += ",\"student\":";
  if (move.action == "\"student\"") {
    const std::string_view text = string_or_null(move.text);
    out += text == "null" ? "\"\"" : text;
  } else {
    out += "null";
  }
  out += ",\"photos\":";
  out += value_or_null(move.photos);
  out += ",\"check\":";
  out += value_or_null(move.check);
  out += ",\"createdAt\":";
  out += std::to_string(row.created_at);
  out += '}';
}

void append_item(std::string& out, const BoardItemRow& row) {
  MoveMembers move;
  if (!row.blocks.empty() && row.blocks.front() == '[' && is_written_form(row.blocks) &&
      is_written_object(row.move, move)) {
    append_passed_item(out, row, move);
  } else {
    // Any other stored text is read as the view reads it, and written again.
    out += to_json_text(OrderedJson(board_item_from_row(row)));
  }
}

}  // namespace

std::optional<std::string> session_view_text(db::Connection& connection, std::int64_t session_id,
                                             bool with_items) {
  const std::optional<SessionView> head = load_session_head(connection, session_id);
  if (!head) return std::nullopt;
  std::string out = to_json_text(OrderedJson(*head));
  if (!out.ends_with(kEmptyItemsEnd)) throw std::logic_error("the session view's items are not its last member");
  if (!with_items) {
    out.pop_back();
    out += ",\"itemCount\":";
    out += std::to_string(board_item_count(connection, session_id).position);
    out += '}';
    return out;
  }
  out.resize(out.size() - 2);  // "]}"

  db::Statement items = connection.prepare(
      "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = ?1 ORDER BY position");
  items.bind_all(session_id);
  bool first = true;
  while (items.step()) {
    if (!first) out += ',';
    first = false;
    const std::string blocks = items.get<std::string>(2);
    const std::string move = items.get<std::string>(3);
    append_item(out, BoardItemRow{items.get<std::string>(0), items.get<std::optional<std::string>>(1), blocks,
                                  move, items.get<std::int64_t>(4)});
  }
  out += "]}";
  return out;
}

}  // namespace ardel::session
