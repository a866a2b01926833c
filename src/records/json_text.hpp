#pragma once
// JSON value types and the one compact writer every reply and request uses.
// Part of the records module's public face; include "records/records.hpp".

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ardel {

//! A JSON value built by the system itself: object keys come out in ascending byte order.
using Json = nlohmann::json;
//! A record written straight into a reply: object keys keep their declared order.
using OrderedJson = nlohmann::ordered_json;

//! Compact JSON text. Reals in the shortest form that reads back (whole values keep ".0",
//! large and small magnitudes take an exponent: 1e16, 1e-7; non-finite values are null);
//! strings that are not valid UTF-8 get U+FFFD for every bad sequence, so writing never
//! fails. Use these (never nlohmann's dump) for every reply, event and request.
std::string to_json_text(const Json& value);
std::string to_json_text(const OrderedJson& value);

//! The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

//! An optional value as JSON: the value, or null when absent.
template <class T>
OrderedJson json_or_null(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

//! A stored JSON text read as a JSON value; none when the text is not exactly one
//! well-formed JSON value (white space around it allowed). Never reports anything.
std::optional<Json> parse_json_text(std::string_view text);

}  // namespace ardel
