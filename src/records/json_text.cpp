// Compact JSON text of nlohmann values, with this system's number and string rules.

#include <charconv>
#include <vector>

#include "records/json_pieces.hpp"
#include "records/number_text.hpp"
#include "records/records.hpp"
#include "records/utf8.hpp"

namespace ardel {
namespace {

// The longest 64-bit texts, "-9223372036854775808" and "18446744073709551615", take 20 characters,
// so the buffer suffices and append_integer need not check to_chars for an error.
constexpr int kMaxIntegerText = 24;

template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[kMaxIntegerText];
  const auto result = std::to_chars(buffer, buffer + kMaxIntegerText, value);
  out.append(buffer, result.ptr);
}

// The cast matters where char is signed: without it, bytes from 0x80 up would compare as negative
// and be escaped one by one, breaking multi-byte characters.
bool needs_escape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

void append_escaped(std::string& out, std::string_view valid) {
  static constexpr char kHex[] = "0123456789abcdef";
  while (!valid.empty()) {
    std::size_t run = 0;
    while (run < valid.size() && !needs_escape(valid[run])) ++run;
    // Unescaped stretches are copied whole: "ab\ncd" appends "ab", then the two-character escape,
    // and "cd" on the next pass.
    out.append(valid.data(), run);
    if (run == valid.size()) return;
    const char c = valid[run];
    valid.remove_prefix(run + 1);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      }
    }
  }
}

void append_string(std::string& out, std::string_view text) {
  out += '"';
  records::for_each_utf8_piece(
      text, [&](std::string_view piece) { append_escaped(out, piece); },
      [&] { out += records::kReplacementCharacter; });
  out += '"';
}

template <class Value>
void append_scalar(std::string& out, const Value& value) {
  using nlohmann::detail::value_t;
  switch (value.type()) {
    case value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      break;
    case value_t::number_integer:
      append_integer(out, value.template get<std::int64_t>());
      break;
    case value_t::number_unsigned:
      append_integer(out, value.template get<std::uint64_t>());
      break;
    case value_t::number_float:
      records::append_json_real(out, value.template get<double>());
      break;
    case value_t::string:
      append_string(out, value.template get_ref<const std::string&>());
      break;
    // Bytes are written as a list of numbers: 1 and 255 give [1,255], and no bytes give [].
    case value_t::binary: {
      out += '[';
      bool first = true;
      for (std::uint8_t byte : value.get_binary()) {
        if (!first) out += ',';
        first = false;
        append_integer(out, byte);
      }
      out += ']';
      break;
    }
    // Arrays and objects do not reach this branch, because append_value opens them itself and
    // passes on only the rest.
    default:
      out += "null";
      break;
  }
}

// Walks containers with a stack of its own rather than by recursion, so that no depth
// of value can use up the thread's stack.
template <class Value>
void append_value(std::string& out, const Value& root) {
  struct Open {
    const Value* container;
    typename Value::const_iterator next;
  };
  std::vector<Open> open;
  const Value* value = &root;
  for (;;) {
    if (value != nullptr) {
      if (value->is_array() || value->is_object()) {
        out += value->is_array() ? '[' : '{';
        open.push_back({value, value->cbegin()});
      } else {
        append_scalar(out, *value);
      }
      // A null pointer means no value is waiting, so the loop carries on with the innermost open
      // container.
      value = nullptr;
    }
    // Reached after a scalar root, or once the outermost container has been closed.
    if (open.empty()) return;
    Open& top = open.back();
    if (top.next == top.container->cend()) {
      out += top.container->is_array() ? ']' : '}';
      open.pop_back();
      continue;
    }
    // An iterator past the first member means one has been written already, so a comma is due.
    if (top.next != top.container->cbegin()) out += ',';
    if (top.container->is_object()) {
      append_string(out, top.next.key());
      out += ':';
    }
    // The pointer leads into the container, not into `open`, so it stays good when the next
    // push_back moves the stack. The iterator steps on before the child is written, so that the
    // parent resumes at the next sibling: {"a":[1],"b":2} returns to "b" after the inner bracket
    // closes.
    value = &*top.next;
    ++top.next;
  }
}

}  // namespace

void records::append_json_string(std::string& out, std::string_view text) { append_string(out, text); }

void records::append_json_integer(std::string& out, std::int64_t value) { append_integer(out, value); }

std::string to_json_text(const Json& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string to_json_text(const OrderedJson& value) {
  std::string out;
  append_value(out, value);
  return out;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  // Enough for text that is already valid; replacements take three bytes each and may make the
  // string grow.
  out.reserve(text.size());
  records::for_each_utf8_piece(
      text, [&](std::string_view piece) { out += piece; }, [&] { out += records::kReplacementCharacter; });
  return out;
}

}  // namespace ardel
