// The course notebook: one text per course, grown by lines and rewritten whole.

#include <unicode/uchar.h>

#include <algorithm>
#include <string>

#include "session/session.hpp"

namespace ardel::session {
namespace {

// One character of UTF-8 text from `pos`; an invalid byte is one character, -1.
UChar32 next_char(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return -1;
  }
  UChar32 c = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto follow = static_cast<unsigned char>(text[pos + i]);
    if ((follow & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    c = (c << 6) | (follow & 0x3F);
  }
  pos += length;
  return c;
}

// The text without Unicode white space at either end.
std::string_view trimmed(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const UChar32 c = next_char(text, pos);
    if (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) continue;
    begin = std::min(begin, start);
    end = pos;
  }
  if (begin >= end) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

}  // namespace

void append_to_notebook(db::Connection& connection, std::int64_t course_id, std::string_view text) {
  connection.execute(
      "INSERT INTO notebooks (course_id, text) VALUES (?1, ?2) ON CONFLICT (course_id) DO UPDATE SET"
      " text = CASE WHEN text = '' THEN excluded.text ELSE text || char(10) || excluded.text END,"
      " updated_at = unixepoch()",
      course_id, "- " + std::string(trimmed(text)));
}

void replace_notebook(db::Connection& connection, std::int64_t course_id, std::string_view text) {
  connection.execute(
      "INSERT INTO notebooks (course_id, text) VALUES (?1, ?2) ON CONFLICT (course_id) DO UPDATE SET"
      " text = excluded.text, updated_at = unixepoch()",
      course_id, text);
}

bool is_blank(std::string_view text) { return trimmed(text).empty(); }

void rewrite_notebook(db::Connection& connection, std::int64_t course_id, std::string_view read_before,
                      std::string_view text) {
  if (is_blank(text)) return;
  // Lines the director appended while the model rewrote the text come after it.
  const std::string now = notebook_text(connection, course_id);
  std::string_view appended;
  if (now.size() > read_before.size() && std::string_view(now).starts_with(read_before)) {
    appended = std::string_view(now).substr(read_before.size());
    if (appended.starts_with('\n')) appended.remove_prefix(1);
  }
  replace_notebook(connection, course_id,
                   appended.empty() ? std::string(text) : std::string(text) + "\n" + std::string(appended));
}

std::string_view trim_white_space(std::string_view text) { return trimmed(text); }

std::string notebook_text(db::Connection& connection, std::int64_t course_id) {
  db::Statement row = connection.prepare("SELECT text FROM notebooks WHERE course_id = ?1");
  row.bind_all(course_id);
  return row.step() ? row.get<std::string>(0) : std::string();
}

}  // namespace ardel::session
