// Recognising stored JSON texts in the exact form the system's writer gives them.

#include "session/stored_json.hpp"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "records/records.hpp"

namespace ardel::session {
namespace {

// Deeper texts are read and written again instead; the readers refuse beyond kMaxJsonDepth.
constexpr std::size_t kPassedDepth = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // the writer's hex digits are lower case
}

// Length of the well-formed UTF-8 sequence at `at` (lead byte 0x80 or above), 0 when not one.
std::size_t sequence_length(const char* at, const char* end) {
  const auto lead = static_cast<unsigned char>(*at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3;
    low = 0xA0;
  } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
    length = 3;
  } else if (lead == 0xED) {
    length = 3;
    high = 0x9F;
  } else if (lead == 0xF0) {
    length = 4;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4;
    high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - at) < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(at[i]);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any byte of the eight in `word` is zero.
constexpr bool has_zero_byte(std::uint64_t word) { return ((word - kEveryByte) & ~word & kHighBits) != 0; }

// Whether the eight bytes in `word` are all plain string characters: printable ASCII other
// than the quote and the backslash.
constexpr bool all_plain(std::uint64_t word) {
  return (word & kHighBits) == 0 && ((word - kEveryByte * 0x20) & ~word & kHighBits) == 0 &&
         !has_zero_byte(word ^ (kEveryByte * '"')) && !has_zero_byte(word ^ (kEveryByte * '\\'));
}

bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The end of the run of plain string characters from `at`, sixteen at a time while it can
// (eight without SSE2).
const char* skip_plain(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // As signed bytes, control characters and every byte of 0x80 and above are below a space.
    const __m128i stops =
        _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return at + std::countr_zero(static_cast<unsigned>(mask));
    at += 16;
  }
#endif
  while (end - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if (!all_plain(word)) break;
    at += 8;
  }
  while (at != end && is_plain(static_cast<unsigned char>(*at))) ++at;
  return at;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool at_end() const { return at_ == end_; }
  bool peek(char c) const { return at_ != end_ && *at_ == c; }

  bool value(std::size_t depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object(depth + 1, nullptr);
      case '[':
        return array(depth + 1);
      case '"':
        return string(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  // An object; `members` (top level only) receives the texts of the members the view reads.
  bool object(std::size_t depth, MoveMembers* members) {
    if (depth > kPassedDepth) return false;
    ++at_;
    if (peek('}')) return skip();
    std::string_view previous;
    for (bool first = true;; first = false) {
      if (!peek('"')) return false;
      const char* key_start = at_;
      if (!string(nullptr)) return false;
      const std::string_view key(key_start, static_cast<std::size_t>(at_ - key_start));
      if (!first && !in_order(previous, key)) return false;
      if (!peek(':')) return false;
      ++at_;
      const char* value_start = at_;
      if (!value(depth)) return false;
      if (members != nullptr)
        take_member(*members, key, std::string_view(value_start, static_cast<std::size_t>(at_ - value_start)));
      previous = key;
      if (peek('}')) return skip();
      if (!peek(',')) return false;
      ++at_;
    }
  }

 private:
  bool skip() {
    ++at_;
    return true;
  }

  // The characters of a string already checked in the writer's form (quotes included).
  static std::string decoded(std::string_view quoted) {
    std::string characters;
    Scanner(quoted).string(&characters);
    return characters;
  }

  // Whether two keys (quoted, in the writer's form) stand in ascending byte order of their
  // characters; without escapes their texts compare as their characters do.
  static bool in_order(std::string_view before, std::string_view after) {
    if (before.find('\\') == std::string_view::npos && after.find('\\') == std::string_view::npos)
      return before.substr(1, before.size() - 2) < after.substr(1, after.size() - 2);
    return decoded(before) < decoded(after);
  }

  static void take_member(MoveMembers& members, std::string_view quoted_key, std::string_view text) {
    std::string_view* slot = nullptr;
    if (quoted_key == "\"action\"") slot = &members.action;
    if (quoted_key == "\"check\"") slot = &members.check;
    if (quoted_key == "\"doneTitle\"") slot = &members.done_title;
    if (quoted_key == "\"handoff\"") slot = &members.handoff;
    if (quoted_key == "\"nextTitle\"") slot = &members.next_title;
    if (quoted_key == "\"photos\"") slot = &members.photos;
    if (quoted_key == "\"reply\"") slot = &members.reply;
    if (quoted_key == "\"text\"") slot = &members.text;
    if (quoted_key == "\"tryQuestion\"") slot = &members.try_question;
    if (quoted_key == "\"workInEditor\"") slot = &members.work_in_editor;
    if (slot != nullptr) *slot = text;
  }

  bool array(std::size_t depth) {
    if (depth > kPassedDepth) return false;
    ++at_;
    if (peek(']')) return skip();
    for (;;) {
      if (!value(depth)) return false;
      if (peek(']')) return skip();
      if (!peek(',')) return false;
      ++at_;
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  // A string in the writer's form; `decoded` (when given) receives its characters.
  bool string(std::string* decoded) {
    ++at_;
    const char* run = at_;
    while (at_ != end_) {
      at_ = skip_plain(at_, end_);
      if (at_ == end_) break;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        if (decoded != nullptr) decoded->append(run, at_);
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t length = sequence_length(at_, end_);
        if (length == 0) return false;
        at_ += length;
        continue;
      }
      // A backslash: only the escapes the writer uses.
      if (decoded != nullptr) decoded->append(run, at_);
      if (end_ - at_ < 2) return false;
      char unescaped = 0;
      switch (at_[1]) {
        case '"':
        case '\\':
          unescaped = at_[1];
          break;
        case 'b':
          unescaped = '\b';
          break;
        case 'f':
          unescaped = '\f';
          break;
        case 'n':
          unescaped = '\n';
          break;
        case 'r':
          unescaped = '\r';
          break;
        case 't':
          unescaped = '\t';
          break;
        case 'u': {
          if (end_ - at_ < 6 || at_[2] != '0' || at_[3] != '0') return false;
          const int high = hex_digit(at_[4]);
          const int low = hex_digit(at_[5]);
          if (high < 0 || high > 1 || low < 0) return false;
          unescaped = static_cast<char>(high * 16 + low);
          if (unescaped == '\b' || unescaped == '\f' || unescaped == '\n' || unescaped == '\r' ||
              unescaped == '\t')
            return false;
          at_ += 4;
          break;
        }
        default:
          return false;
      }
      at_ += 2;
      if (decoded != nullptr) decoded->push_back(unescaped);
      run = at_;
    }
    return false;
  }

  bool number() {
    const char* start = at_;
    if (peek('-')) ++at_;
    if (at_ == end_ || !is_digit(*at_)) return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && is_digit(*at_)) ++at_;
    }
    bool integral = true;
    if (peek('.')) {
      integral = false;
      ++at_;
      if (at_ == end_ || !is_digit(*at_)) return false;
      while (at_ != end_ && is_digit(*at_)) ++at_;
    }
    if (peek('e') || peek('E')) {
      integral = false;
      ++at_;
      if (peek('+') || peek('-')) ++at_;
      if (at_ == end_ || !is_digit(*at_)) return false;
      while (at_ != end_ && is_digit(*at_)) ++at_;
    }
    const std::string_view token(start, static_cast<std::size_t>(at_ - start));
    if (integral) {
      // Written as read, unless it is "-0" or out of the 64-bit ranges (then a real).
      if (token == "-0") return false;
      std::int64_t negative = 0;
      std::uint64_t positive = 0;
      const auto read =
          *start == '-' ? std::from_chars(start, at_, negative) : std::from_chars(start, at_, positive);
      return read.ec == std::errc() && read.ptr == at_;
    }
    double real = 0;
    const auto read = std::from_chars(start, at_, real);
    return read.ec == std::errc() && read.ptr == at_ && to_json_text(Json(real)) == token;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

bool is_written_form(std::string_view text) {
  Scanner scanner(text);
  return scanner.value(0) && scanner.at_end();
}

bool is_written_object(std::string_view text, MoveMembers& members) {
  members = MoveMembers{};
  Scanner scanner(text);
  return scanner.peek('{') && scanner.object(1, &members) && scanner.at_end();
}

}  // namespace ardel::session
