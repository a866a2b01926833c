/*
 * Writes a CallRecord as a JSON object in the key order of the assignments below; route, cost and
 * error pass through records::nullable and are assigned unconditionally, so their keys appear even
 * when the optional holds nothing.
 */
#include "records/records.hpp"
#include "records/write_helpers.hpp"

namespace ardel {

void to_json(OrderedJson& out, const CallRecord& record) {
  out = OrderedJson::object();
  out["route"] = records::nullable(record.route);
  out["providerId"] = record.provider_id;
  out["model"] = record.model;
  out["mode"] = record.mode;
  out["inputTokens"] = record.input_tokens;
  out["outputTokens"] = record.output_tokens;
  out["cacheReadTokens"] = record.cache_read_tokens;
  out["cacheWriteTokens"] = record.cache_write_tokens;
  out["costUsd"] = records::nullable(record.cost_usd);
  out["latencyMs"] = record.latency_ms;
  out["ok"] = record.ok;
  out["error"] = records::nullable(record.error);
}

}  // namespace ardel
