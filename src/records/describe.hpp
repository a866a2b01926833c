#pragma once
// The message forms of decoding failures and the descriptions of what was found.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/number_text.hpp"

namespace ardel::records {

// The text in double quotes with `"`, `\`, and control characters escaped.
std::string quoted_literal(std::string_view text);

std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_type(std::string_view found, std::string_view expected);
// "struct X with N elements" ("element" when N is 1).
std::string struct_with_elements(std::string_view name, std::size_t count);

// A found value as decoding messages name it: "null", "boolean `true`", "integer `5`",
// "floating point `2.5`", "string \"x\"", "sequence", "map".
template <class J>
std::string describe(const J& value) {
  using nlohmann::detail::value_t;
  switch (value.type()) {
    case value_t::boolean:
      return value.template get<bool>() ? "boolean `true`" : "boolean `false`";
    case value_t::number_integer:
      return "integer `" + std::to_string(value.template get<std::int64_t>()) + "`";
    case value_t::number_unsigned:
      return "integer `" + std::to_string(value.template get<std::uint64_t>()) + "`";
    case value_t::number_float: {
      std::string out = "floating point `";
      append_plain_real(out, value.template get<double>());
      return out + "`";
    }
    case value_t::string:
      return "string " + quoted_literal(value.template get_ref<const std::string&>());
    case value_t::array:
      return "sequence";
    case value_t::object:
      return "map";
    case value_t::binary:
      return "byte array";
    case value_t::null:
    case value_t::discarded:
      break;
  }
  return "null";
}

template <class J>
std::string invalid_type_of(const J& found, std::string_view expected) {
  return invalid_type(describe(found), expected);
}

}  // namespace ardel::records
