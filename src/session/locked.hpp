#pragma once
// Sections under the database lock for the session bodies, and the reading of AI replies.
// Never call `locked` across a co_await: the guard lives only inside the call.

#include <string_view>
#include <utility>
#include <vector>

#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::session {

//! Runs `work` with the connection under the lock; a database failure becomes kind `server`.
template <class Work>
auto locked(db::Database& database, Work&& work) -> decltype(work(std::declval<db::Connection&>())) {
  try {
    auto guard = database.lock();
    return std::forward<Work>(work)(*guard);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

//! A member of a JSON object; null when it is missing or the value is no object.
inline const Json& member_or_null(const Json& value, const char* key) {
  static const Json kNull;
  if (!value.is_object()) return kNull;
  const auto found = value.find(key);
  return found == value.end() ? kNull : *found;
}

//! The `calls` of a reply's result: empty when missing or when they do not decode.
inline std::vector<CallRecord> reply_calls(const Json& result) {
  auto calls = call_records_from_json(member_or_null(result, "calls"));
  return calls ? std::move(calls).value() : std::vector<CallRecord>{};
}

//! Records model calls in a section of their own (a failure is logged by the ledger).
inline void record_calls(db::Database& database, std::string_view route, std::string_view purpose,
                         const std::vector<CallRecord>& calls) {
  if (calls.empty()) return;
  auto guard = database.lock();
  db::record_model_calls(*guard, route, purpose, calls);
}

}  // namespace ardel::session
