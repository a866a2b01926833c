/*
 * Writes model-call records as table rows through one prepared insert, and turns a database Error
 * into a log line and false so that the caller's own work goes on.
 */
#include <iostream>

#include "db/db.hpp"

namespace ardel::db {
namespace {

// The placeholders follow the argument order of insert.run below. Change both together: bind_all
// checks the count, not the order.
constexpr std::string_view kInsertModelCall =
    "INSERT INTO model_calls (route, purpose, provider_id, model, mode, input_tokens, output_tokens, "
    "cache_read_tokens, cache_write_tokens, cost_usd, latency_ms, ok, error)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";

void insert_model_calls(Connection& connection, std::string_view route, std::string_view purpose,
                        const std::vector<CallRecord>& calls) {
  Statement insert = connection.prepare(kInsertModelCall);
  for (const CallRecord& call : calls) {
    // run() resets and rebinds the statement, so nothing carries over from the previous record.
    insert.run(call.route ? std::string_view(*call.route) : route, purpose, call.provider_id, call.model,
               call.mode, call.input_tokens, call.output_tokens, call.cache_read_tokens, call.cache_write_tokens,
               call.cost_usd, call.latency_ms, call.ok, call.error);
  }
}

}  // namespace

bool record_model_calls(Connection& connection, std::string_view route, std::string_view purpose,
                        const std::vector<CallRecord>& calls) {
  // Only Error is caught here; another exception type would still reach the caller.
  try {
    insert_model_calls(connection, route, purpose, calls);
    return true;
  } catch (const Error& error) {
    std::cerr << "ardel: couldn't record model calls (" << purpose << "): " << error.what() << '\n';
    return false;
  }
}

}  // namespace ardel::db
