#pragma once
//! Records: the JSON forms of every record exchanged with the page and the AI component,
//! their decoders, and the reading of JSON text stored in database columns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/expected.hpp"

namespace ardel {

//! A JSON value built by the system itself: object keys come out in ascending byte order.
using Json = nlohmann::json;
//! A record written straight into a reply: object keys keep their declared order.
using OrderedJson = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------
// JSON text

//! Compact JSON text. Reals in the shortest form that reads back (whole values keep ".0",
//! non-finite values are null); strings that are not valid UTF-8 get U+FFFD for every
//! bad sequence, so writing never fails. Every reply and request is written with these.
std::string to_json_text(const Json& value);
std::string to_json_text(const OrderedJson& value);

//! The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

// ---------------------------------------------------------------------------------------
// Model-call records and command errors

//! The accounting record of one model call, as the AI component reports it.
struct CallRecord {
  std::optional<std::string> route;
  std::string provider_id;
  std::string model;
  std::string mode;
  std::int64_t input_tokens = 0;
  std::int64_t output_tokens = 0;
  std::int64_t cache_read_tokens = 0;
  std::int64_t cache_write_tokens = 0;
  std::optional<double> cost_usd;
  std::int64_t latency_ms = 0;
  bool ok = false;
  std::optional<std::string> error;

  friend bool operator==(const CallRecord&, const CallRecord&) = default;
};
void to_json(OrderedJson& out, const CallRecord& record);

//! The error of commands and AI requests. `calls` is empty except in an error reply of the
//! AI component that reports the model calls made before the failure.
struct AiError {
  std::string kind;
  std::string message;
  std::vector<CallRecord> calls;

  friend bool operator==(const AiError&, const AiError&) = default;
};

AiError new_ai_error(std::string_view kind, std::string_view message);
//! Takes over an owned (typically just formatted) message without copying it.
AiError new_ai_error_owned(std::string_view kind, std::string message);

//! The page's error value for an AiError: the JSON text {"kind":…,"message":…}.
std::string ai_error_to_ipc(AiError error);
//! The page's error value for a command that fails with a plain text: a JSON string.
std::string text_error_to_ipc(std::string text);

}  // namespace ardel
