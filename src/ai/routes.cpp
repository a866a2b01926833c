/*
 * Builds the JSON that tells a caller how to reach the service: the model settings of a named
 * route together with the provider and session token, or just the address and token. Both builders
 * read the token through the same helper but treat a missing one differently.
 */
#include <array>
#include <cstdlib>

#include "ai/ai.hpp"
#include "ai/utf8.hpp"

namespace ardel {
namespace {

struct ModelRoute {
  std::string_view route;
  std::string_view model;
  std::string_view effort;
};

constexpr std::array<ModelRoute, 5> BUILTIN_ROUTES{{
    {"director", "claude-haiku-5-5", "medium"},
    {"generator", "claude-haiku-5-5", "low"},
    {"judge", "claude-haiku-5-5", "low"},
    {"reflection", "claude-haiku-5-5", "low"},
    {"reader", "claude-sonnet-5-5", "low"},
}};

Provider service_provider() { return Provider{"ardel", "anthropic", "ardel", "Ardel", api_base_url()}; }

// Gives three results: a "server" error when the key cannot be read, an empty optional when there
// is none, or the token. Callers must check both layers.
Expected<std::optional<std::string>, AiError> session_token(AiProcess& ai) {
  auto token = read_session_key(ai.credentials());
  if (!token) return unexpected(new_ai_error_owned("server", std::move(token.error())));
  return std::move(*token);
}

}  // namespace

std::string api_base_url() {
  const char* value = std::getenv("ARDEL_API_URL");
  // Text that is not valid UTF-8 could not be written out as JSON, so it is treated like an unset
  // variable.
  if (value != nullptr && ai::is_valid_utf8(value)) return value;
  return std::string(kBuiltinApiUrl);
}

Expected<Json, AiError> route_access(AiProcess& ai, std::string_view route) {
  const ModelRoute* found = nullptr;
  for (const auto& row : BUILTIN_ROUTES)
    if (row.route == route) found = &row;
  // Decided before the credentials are read, so an unknown route gives "not_found" even when
  // signed out.
  if (found == nullptr) return unexpected(new_ai_error_owned("not_found", "No " + std::string(route) + " job."));
  auto token = session_token(ai);
  if (!token) return unexpected(std::move(token.error()));
  if (!*token) return unexpected(new_ai_error("auth", "You're signed out. Sign in again to keep going."));
  return Json{{"access", {{"provider", provider_to_json(service_provider())}, {"secret", std::move(**token)}}},
              {"effort", found->effort},
              {"model", found->model}};
}

Expected<Json, AiError> account_context(AiProcess& ai) {
  auto token = session_token(ai);
  if (!token) return unexpected(std::move(token.error()));
  // Being signed out is no error here: the token simply stays null.
  Json context = {{"api", api_base_url()}, {"token", nullptr}};
  if (*token) context["token"] = std::move(**token);
  return context;
}

}  // namespace ardel
