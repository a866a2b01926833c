// Compact JSON text of nlohmann values, with this system's number and string rules.

#include <charconv>

#include "records/number_text.hpp"
#include "records/records.hpp"
#include "records/utf8.hpp"

namespace ardel {
namespace {

constexpr int kMaxIntegerText = 24;

template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[kMaxIntegerText];
  const auto result = std::to_chars(buffer, buffer + kMaxIntegerText, value);
  out.append(buffer, result.ptr);
}

bool needs_escape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

void append_escaped(std::string& out, std::string_view valid) {
  static constexpr char kHex[] = "0123456789abcdef";
  while (!valid.empty()) {
    std::size_t run = 0;
    while (run < valid.size() && !needs_escape(valid[run])) ++run;
    out.append(valid.data(), run);
    if (run == valid.size()) return;
    const char c = valid[run];
    valid.remove_prefix(run + 1);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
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
void append_value(std::string& out, const Value& value) {
  using nlohmann::detail::value_t;
  switch (value.type()) {
    case value_t::null:
    case value_t::discarded:
      out += "null";
      break;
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
    case value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        append_value(out, element);
      }
      out += ']';
      break;
    }
    case value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& member : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(out, member.key());
        out += ':';
        append_value(out, member.value());
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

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
  out.reserve(text.size());
  records::for_each_utf8_piece(
      text, [&](std::string_view piece) { out += piece; },
      [&] { out += records::kReplacementCharacter; });
  return out;
}

}  // namespace ardel
