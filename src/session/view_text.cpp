// The session view as the reply's JSON text, with the board's stored JSON passed through.

#include <charconv>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "session/passed_memo.hpp"
#include "session/session.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kEmptyItemsEnd = "\"items\":[]}";
// The most the thread keeps of its reply buffer between views.
constexpr std::size_t kKeptBufferBytes = std::size_t{8} << 20;
// How many items the reply's size is estimated from.
constexpr std::int64_t kSampledItems = 64;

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

void append_item(std::string& out, const ItemColumns& row, PassedMemo& memo) {
  if (const MoveMembers* move = memo.passed(row.key, row.blocks, row.move)) {
    append_passed_item(out, row, *move);
  } else {
    // Any other stored text is read as the view reads it, and written again.
    const BoardItemRow copied{std::string(row.key), row.say ? std::optional<std::string>(*row.say) : std::nullopt,
                              row.blocks, row.move, row.created_at};
    out += to_json_text(OrderedJson(board_item_from_row(copied)));
  }
}

}  // namespace

std::optional<WrittenJson> session_view_text(db::Connection& connection, std::int64_t session_id,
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
    return WrittenJson{std::move(out)};
  }
  out.resize(out.size() - 2);  // "]}"
  std::string& text = reply_buffer();
  text += out;

  db::Statement items = connection.prepare(
      "SELECT key, say, blocks, move, created_at FROM board_items WHERE session_id = ?1 ORDER BY position");
  items.bind_all(session_id);
  // A long board's text is reserved once, from the size of its first items, instead of
  // growing through ever larger copies in fresh memory.
  std::int64_t rows = 0;
  PassedMemo memo(session_id);
  const std::size_t head_size = text.size();
  while (items.step()) {
    if (rows > 0) text += ',';
    // The columns are read in place: each view holds until the next step.
    append_item(
        text,
        ItemColumns{items.get<std::string_view>(0), items.get<std::optional<std::string_view>>(1),
                    items.get<std::string_view>(2), items.get<std::string_view>(3), items.get<std::int64_t>(4)},
        memo);
    if (++rows == kSampledItems) {
      const std::int64_t left = board_item_count(connection, session_id).position - rows;
      const auto per_item = static_cast<double>(text.size() - head_size) / static_cast<double>(rows);
      if (left > 0)
        text.reserve(text.size() + static_cast<std::size_t>(per_item * 1.125 * static_cast<double>(left)));
    }
  }
  text += "]}";
  // A buffer too large to keep becomes the answer as it is; a kept one is copied into an
  // answer of its final size.
  if (text.capacity() > kKeptBufferBytes) return WrittenJson{std::exchange(text, std::string())};
  return WrittenJson{text};
}

}  // namespace ardel::session
