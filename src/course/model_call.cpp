/*
 * Awaits one request to the AI component and passes its reply on unchanged. The lock for recording
 * a failed reply's calls is taken only after the wait.
 */
#include "course/locked.hpp"

namespace ardel::course {

asio::awaitable<Expected<Json, AiError>> model_call(db::Database& database, AiProcess& ai, std::string route,
                                                    std::string purpose, std::string method, Json params) {
  auto call = ai_call(ai, std::move(method), std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) record_calls(database, route, purpose, reply.error().calls);
  co_return reply;
}

}  // namespace ardel::course
