/*
 * Decodes UTF-8 with ICU's macros, and replaces ill-formed sequences with U+FFFD instead of
 * failing. CharCursor::next is the shared step: trimming and prefix cutting walk the text with it
 * and turn its byte positions into views of the caller's text, so those views live no longer than
 * that text.
 */
#include "intake/text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "intake/intake.hpp"

namespace ardel::intake {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    if (s[i] < 0x80) {  // fast path for ASCII
      out.push_back(static_cast<char>(s[i++]));
      continue;
    }
    // U8_NEXT moves i past the whole sequence, so start is kept to copy a well-formed one byte for
    // byte.
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    if (c < 0)
      append_utf8(out, kReplacement);
    else
      out.append(bytes.data() + start, static_cast<std::size_t>(i - start));
  }
  return out;
}

// Call it only while done() is false, because U8_NEXT reads a byte before it checks the length.
char32_t CharCursor::next() {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text_.data());
  auto i = static_cast<std::int32_t>(pos_);
  UChar32 c = 0;
  U8_NEXT(s, i, static_cast<std::int32_t>(text_.size()), c);
  pos_ = static_cast<std::size_t>(i);
  return c < 0 ? kReplacement : static_cast<char32_t>(c);
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool seen = false;
  CharCursor cursor(text);
  while (!cursor.done()) {
    const std::size_t at = cursor.position();
    if (!is_white_space(cursor.next())) {
      if (!seen) begin = at;
      seen = true;
      // Moves after each non-white character, so inner spaces stay: " a b " gives begin 1, end 4
      // and "a b".
      end = cursor.position();
    }
  }
  return seen ? text.substr(begin, end - begin) : std::string_view{};
}

std::string_view first_chars(std::string_view text, std::size_t max_chars) {
  CharCursor cursor(text);
  for (std::size_t n = 0; n < max_chars && !cursor.done(); ++n) cursor.next();
  return text.substr(0, cursor.position());
}

void append_utf8(std::string& out, char32_t c) {
  char buffer[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
  out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace ardel::intake
