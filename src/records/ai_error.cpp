/*
 * Builds AiError values and turns errors, call records and accounts into JSON. The two error
 * functions return finished text, while the to_json overloads fill an OrderedJson whose keys keep
 * the order of the assignments.
 */
#include "records/record_object.hpp"
#include "records/records.hpp"

namespace ardel {

AiError new_ai_error(std::string_view kind, std::string_view message) {
  return AiError{std::string(kind), std::string(message), {}};
}

AiError new_ai_error_owned(std::string_view kind, std::string message) {
  return AiError{std::string(kind), std::move(message), {}};
}

// Only kind and message are written; the third member of AiError is left out.
std::string ai_error_to_ipc(AiError error) {
  OrderedJson object = OrderedJson::object();
  object["kind"] = std::move(error.kind);
  object["message"] = std::move(error.message);
  return to_json_text(object);
}

// The text becomes a JSON string, quotes and escapes included, not an object.
std::string text_error_to_ipc(std::string text) { return to_json_text(Json(std::move(text))); }

void to_json(OrderedJson& out, const CallRecord& record) {
  out = records::record_object(12);
  out["route"] = json_or_null(record.route);
  out["providerId"] = record.provider_id;
  out["model"] = record.model;
  out["mode"] = record.mode;
  out["inputTokens"] = record.input_tokens;
  out["outputTokens"] = record.output_tokens;
  out["cacheReadTokens"] = record.cache_read_tokens;
  out["cacheWriteTokens"] = record.cache_write_tokens;
  out["costUsd"] = json_or_null(record.cost_usd);
  out["latencyMs"] = record.latency_ms;
  out["ok"] = record.ok;
  out["error"] = json_or_null(record.error);
}

void to_json(OrderedJson& out, const Account& account) {
  out = records::record_object(1);
  out["email"] = account.email;
  // An absent notice leaves the key out altogether, whereas the optional fields of CallRecord keep
  // theirs.
  if (account.notice) out["notice"] = *account.notice;
}

}  // namespace ardel
