#pragma once
// Helpers of the model-backed bodies: one section under the database lock (the work runs
// with the connection and a database failure becomes kind `server`; never call it across a
// co_await: the guard lives only inside this call), and the members of a reply.

#include <string_view>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::setup {

template <class Work>
auto locked(db::Database& database, Work&& work) -> decltype(work(std::declval<db::Connection&>())) {
  try {
    auto guard = database.lock();
    return std::forward<Work>(work)(*guard);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

//! A member of a reply's result; null when it is missing or the result is no object.
inline const Json& reply_member(const Json& result, const char* key) {
  static const Json kNull;
  if (!result.is_object()) return kNull;
  const auto found = result.find(key);
  return found == result.end() ? kNull : *found;
}

//! The `calls` of a reply: empty when missing or when they do not decode.
inline std::vector<CallRecord> reply_calls(const Json& result) {
  auto calls = call_records_from_json(reply_member(result, "calls"));
  return calls ? std::move(calls).value() : std::vector<CallRecord>{};
}

//! Records the calls an error reply reported, in a section of their own; a failure to
//! record is logged by the ledger and never hides the request's own error.
inline void record_error_calls(db::Database& database, std::string_view route, std::string_view purpose,
                               const AiError& error) {
  if (error.calls.empty()) return;
  auto guard = database.lock();
  db::record_model_calls(*guard, route, purpose, error.calls);
}

}  // namespace ardel::setup
