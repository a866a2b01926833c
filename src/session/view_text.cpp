// The session view as the reply's JSON text, with the board's stored JSON passed through.

#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string>

#include "session/session.hpp"
#include "session/stored_json.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kEmptyItemsEnd = "\"items\":[]}";
// The most the thread keeps of its reply buffer between views.
constexpr std::size_t kKeptBufferBytes = std::size_t{8} << 20;

// The buffer a view is written into: kept by the thread, so a long board's text does not
// fault in fresh memory at each step of its growth, every time it is read.
std::string& reply_buffer() {
  thread_local std::string buffer;
  buffer.clear();
  return buffer;
}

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

//! The columns of one board item row.
struct ItemColumns {
  std::string_view key;
  std::optional<std::string_view> say;
  std::string_view blocks;
  std::string_view move;
  std::int64_t created_at = 0;
};

// The item as `to_json(OrderedJson&, const BoardItem&)` writes what `board_item_from_row`
// reads from the same row, for blocks that are a list and a move that is an object, both in
// the writer's form.
void append_passed_item(std::string& out, const ItemColumns& row, const MoveMembers& move) {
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
  char digits[24];
  const auto written = std::to_chars(std::begin(digits), std::end(digits), row.created_at);
  out.append(digits, written.ptr);
  out += '}';
}

void append_item(std::string& out, const ItemColumns& row) {
  MoveMembers move;
  if (!row.blocks.empty() && row.blocks.front() == '[' && is_written_form(row.blocks) &&
      is_written_object(row.move, move)) {
    append_passed_item(out, row, move);
  } else {
    // Any other stored text is read as the view reads it, and written again.
    const BoardItemRow copied{std::string(row.key), row.say ? std::optional<std::string>(*row.say) : std::nullopt,
                              row.blocks, row.move, row.created_at};
    out += to_json_text(OrderedJson(board_item_from_row(copied)));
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
  std::string& text = reply_buffer();
  text += out;

  db::Statement items = connection.prepare(
      "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = ?1 ORDER BY position");
  items.bind_all(session_id);
  bool first = true;
  while (items.step()) {
    if (!first) text += ',';
    first = false;
    const std::string key = items.get<std::string>(0);
    const std::optional<std::string> say = items.get<std::optional<std::string>>(1);
    const std::string blocks = items.get<std::string>(2);
    const std::string move = items.get<std::string>(3);
    append_item(text, ItemColumns{key, say, blocks, move, items.get<std::int64_t>(4)});
  }
  text += "]}";
  // The answer is one allocation of its final size.
  std::string reply(text);
  if (text.capacity() > kKeptBufferBytes) std::string().swap(text);
  return reply;
}

}  // namespace ardel::session
