/*
 * Sends feedback and voice recordings to the AI component: each function adds its fields to the
 * account context, makes one ai_call and passes its error on unchanged.
 */
#include <cmath>

#include "ai/ai.hpp"

namespace ardel {

// Works when signed out too: a null token is not checked here and goes out as it is.
asio::awaitable<Expected<Unit, AiError>> send_feedback(AiProcess& ai, std::string kind, std::string text,
                                                       std::optional<Json> meta) {
  auto params = account_context(ai);
  if (!params) co_return unexpected(std::move(params.error()));
  (*params)["kind"] = std::move(kind);
  (*params)["text"] = std::move(text);
  (*params)["meta"] = meta ? std::move(*meta) : Json();
  auto reply = co_await ai_call(ai, "feedback", std::move(*params));
  if (!reply) co_return unexpected(std::move(reply.error()));
  co_return Unit{};
}

// JSON has no NaN or infinity, so such a length goes out as null, while 2.5 is sent as 2.5.
asio::awaitable<Expected<std::string, AiError>> transcribe(AiProcess& ai, std::string audio, std::string mime,
                                                           double seconds) {
  auto params = account_context(ai);
  if (!params) co_return unexpected(std::move(params.error()));
  if (params->at("token").is_null()) co_return unexpected(new_ai_error("auth", "Sign in to use voice typing."));
  (*params)["audio"] = std::move(audio);
  (*params)["mime"] = std::move(mime);
  (*params)["seconds"] = std::isfinite(seconds) ? Json(seconds) : Json();
  auto reply = co_await ai_call(ai, "transcribe", std::move(*params));
  if (!reply) co_return unexpected(std::move(reply.error()));
  if (reply->is_object()) {
    // A missing or non-string text falls through to the empty string below, so the caller sees no
    // error.
    auto text = reply->find("text");
    if (text != reply->end() && text->is_string()) co_return text->get<std::string>();
  }
  co_return std::string();
}

}  // namespace ardel
