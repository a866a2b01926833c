#pragma once
// Shared by the model-backed bodies of courses, assignments and sessions.
// One section under the database lock for the asynchronous bodies: the work runs with the
// connection and a database failure becomes kind `server`. Never call it across a co_await:
// the guard lives only inside this call.

#include <string>
#include <string_view>
#include <utility>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::course {

template <class Work>
auto locked(db::Database& database, Work&& work) -> decltype(work(std::declval<db::Connection&>())) {
  try {
    auto guard = database.lock();
    return std::forward<Work>(work)(*guard);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

//! Records model calls in a section of their own; a failure to record is logged by the
//! ledger and never hides the request's own outcome.
inline void record_calls(db::Database& database, std::string_view route, std::string_view purpose,
                         const std::vector<CallRecord>& calls) {
  if (calls.empty()) return;
  (void)locked(database, [&](db::Connection& connection) -> Expected<Unit, AiError> {
    db::record_model_calls(connection, route, purpose, calls);
    return Unit{};
  });
}

//! Sends `method` to the AI component. A failed reply's calls are recorded under `route`
//! and `purpose` before its error is answered; a successful reply's calls are the caller's
//! to record, in the section that stores its result.
asio::awaitable<Expected<Json, AiError>> model_call(db::Database& database, AiProcess& ai, std::string route,
                                                    std::string purpose, std::string method, Json params);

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

//! The `notes` of a reply: empty when missing or not a list of texts.
inline std::vector<std::string> reply_notes(const Json& result) {
  auto notes = decode_json<std::vector<std::string>>(reply_member(result, "notes"));
  return notes ? std::move(notes).value() : std::vector<std::string>{};
}

}  // namespace ardel::course
