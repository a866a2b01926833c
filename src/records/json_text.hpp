#pragma once
// JSON value types and the one compact writer every reply and request uses.
// Part of the records module's public face; include "records/records.hpp".

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/expected.hpp"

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

//! A JSON value already in its compact written form, handed on as it is.
struct WrittenJson {
  std::string text;
};

//! An optional value as JSON: the value, or null when absent.
template <class T>
OrderedJson json_or_null(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

//! How deep any JSON text read by the system may nest (arrays and objects). Every reader
//! of JSON text (runner lines, bridge bodies, component replies, stored texts) refuses
//! deeper text, so every walk over a value that was read stays within a small stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

//! Why a JSON text was not read.
enum class JsonTextFault {
  Malformed,  // not exactly one well-formed JSON value
  TooDeep,    // well-formed so far, but nesting deeper than kMaxJsonDepth
};

//! "nesting deeper than 256 levels": the reason a too-deep text is refused with.
std::string too_deep_reason();

//! A JSON text as a JSON value (white space around it allowed; a repeated key keeps its
//! later value), or why it was not read.
Expected<Json, JsonTextFault> read_json_text(std::string_view text);

//! A stored JSON text read as a JSON value; none when the text is not exactly one
//! well-formed JSON value (white space around it allowed) or nests too deep. Never
//! reports anything.
std::optional<Json> parse_json_text(std::string_view text);

}  // namespace ardel
