#pragma once
// Model-call records, the command error and the AI component's reply records.
// Part of "records/records.hpp".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/decode.hpp"
#include "records/json_text.hpp"

namespace ardel {

//! The accounting record of one model call, as the AI component reports it.
struct CallRecord {
  std::optional<std::string> route;  // none: the ledger logs the caller's route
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

//! The signed-in account.
struct Account {
  std::string email;
  //! A sentence the window shows once, set by this program (never read from a reply): the
  //! sign-in kept its token for this run only.
  std::optional<std::string> notice = std::nullopt;

  friend bool operator==(const Account&, const Account&) = default;
};
void to_json(OrderedJson& out, const Account& account);

//! The `calls` of a reply: a JSON array of CallRecord; the first bad element fails all.
Decoded<std::vector<CallRecord>> call_records_from_json(const Json& value);
//! The `error` member of an error reply; `calls` may be left out.
Decoded<AiError> ai_error_from_json(const Json& value);
//! The `result` of an `account` reply.
Decoded<Account> account_from_json(const Json& value);

}  // namespace ardel
