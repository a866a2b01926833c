#pragma once
// The model provider's messages API: one call with bounded retries of rate limits, each
// attempt reported as a CallRecord.

#include "core/request.hpp"

namespace ardel::core {

struct ModelReply {
  Json content;  // the provider's content blocks
  std::string stop_reason;
};

//! Posts `body` (model and budgets already in it) to the route's messages API.
Expected<ModelReply, AiError> call_model(RequestContext& context, const RouteAccess& access, const Json& body);

//! The plain sentence of an HTTP failure towards a named party ("the model provider").
AiError http_failure_error(const struct HttpError& error, std::string_view party);

}  // namespace ardel::core
