#pragma once
// The model provider's messages API: one streamed call with bounded retries of rate limits,
// each attempt reported as a CallRecord.

#include "core/request.hpp"

namespace ardel::core {

//! The failure of an answer that does not read as the API's.
inline constexpr std::string_view kUnreadableAnswer = "The model provider sent an answer Ardel couldn't read.";

struct ModelReply {
  Json content;  // the provider's content blocks
  std::string stop_reason;
};

//! Posts `body` (model and budgets already in it) to the route's messages API and reads the
//! streamed answer: the exchange may go on while bytes keep coming, within the request's
//! deadline, and fails as a time-out after the silence limit.
Expected<ModelReply, AiError> call_model(RequestContext& context, const RouteAccess& access, Json body);

//! The plain sentence of an HTTP failure towards a named party ("the model provider").
AiError http_failure_error(const struct HttpError& error, std::string_view party);

}  // namespace ardel::core
