/*
 * Looks up request parameters tolerantly, turns one of them into model access, and measures or
 * waits out time for a request. Lookups yield null for whatever is absent, so nested ones chain
 * and missing texts are caught together in one test. Failures come back as bad_request errors.
 */
#include <thread>

#include "core/request.hpp"

namespace ardel::core {
namespace {

const Json kNull = nullptr;

std::optional<std::string> text_at(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

AiError missing_access(std::string_view key) {
  return new_ai_error_owned("bad_request",
                            "The request has no usable model access under \"" + std::string(key) + "\".");
}

}  // namespace

// The result refers into `object` or to the shared kNull, so `object` must outlive it; a missing
// key and an explicit null look the same.
const Json& member(const Json& object, std::string_view key) {
  if (!object.is_object()) return kNull;
  auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

std::chrono::milliseconds RequestContext::time_left() const {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline 5 ms past gives -5, raised to 1, so the result is always positive.
  return std::max(std::chrono::milliseconds(1), left);
}

bool RequestContext::pause(std::chrono::milliseconds length) const {
  const auto until = Clock::now() + length;
  while (Clock::now() < until) {
    if (abort.load()) return false;
    // A 50 ms pause sleeps about 20, 20 and 10, so an abort is noticed within roughly 20 ms.
    auto step = std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(20));
    std::this_thread::sleep_for(step);
  }
  return !abort.load();
}

Expected<RouteAccess, AiError> route_access_of(const Json& params, std::string_view key, std::string_view route) {
  const Json& access = member(params, key);
  const Json& grant = member(access, "access");
  const Json& provider = member(grant, "provider");
  auto secret = text_at(grant, "secret");
  auto model = text_at(access, "model");
  auto kind = text_at(provider, "kind");
  auto base_url = text_at(provider, "baseUrl");
  if (!secret || !model || !kind || !base_url) return unexpected(missing_access(key));
  if (*kind != "anthropic")
    return unexpected(
        new_ai_error_owned("bad_request", "Ardel can't talk to the model provider \"" + *kind + "\"."));
  RouteAccess result;
  result.route = std::string(route);
  // Copies the kind before the next line moves it away.
  result.provider_id = text_at(provider, "id").value_or(*kind);
  result.provider_kind = std::move(*kind);
  result.base_url = std::move(*base_url);
  while (!result.base_url.empty() && result.base_url.back() == '/') result.base_url.pop_back();
  result.secret = std::move(*secret);
  result.model = std::move(*model);
  // A value that is not a text also falls back to low.
  result.effort = text_at(access, "effort").value_or("low");
  return result;
}

Expected<std::optional<RouteAccess>, AiError> optional_route_access_of(const Json& params, std::string_view key,
                                                                       std::string_view route) {
  // Absent or null is a success without access; anything else must decode in full.
  if (member(params, key).is_null()) return std::optional<RouteAccess>{};
  auto access = route_access_of(params, key, route);
  if (!access) return unexpected(std::move(access.error()));
  return std::optional<RouteAccess>(std::move(*access));
}

}  // namespace ardel::core
