/*
 * Sends a setup request to the AI component and records the model calls carried by a failure.
 */
#include "setup/director_call.hpp"

#include "course/locked.hpp"

namespace ardel::setup {

asio::awaitable<Expected<Json, AiError>> director_call(db::Database& database, AiProcess& ai, std::string method,
                                                       Json params) {
  auto call = ai_call(ai, std::move(method), std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) {
    // The error is taken out whole, so its calls can be recorded before it is answered.
    const AiError error = std::move(reply).error();
    course::record_calls(database, kDirectorRoute, kSetupPurpose, error.calls);
    co_return unexpected(error);
  }
  co_return std::move(reply);
}

}  // namespace ardel::setup
