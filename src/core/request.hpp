#pragma once
// What every method of the component works with: the request's time limit, the stop
// flag, the route access it was given, and the model calls it has made so far.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/core.hpp"

namespace ardel::core {

using Clock = std::chrono::steady_clock;

struct RequestContext {
  const ComponentSettings& settings;
  const std::atomic<bool>& abort;
  Clock::time_point deadline;
  //! Every provider call of the request, in order, for the reply's `calls`.
  std::vector<CallRecord> calls;

  //! What the request has left of its time (at least 1 ms).
  std::chrono::milliseconds time_left() const;
  bool out_of_time() const { return Clock::now() >= deadline; }
  //! Waits, waking early when the component stops; false when it stopped.
  bool pause(std::chrono::milliseconds length) const;
};

//! One model role's access as the request carries it: {access: {provider, secret}, effort, model}.
struct RouteAccess {
  std::string route;  // the role, named in each CallRecord
  std::string provider_id;
  std::string provider_kind;
  std::string base_url;
  std::string secret;
  std::string model;
  std::string effort;
};

//! The access under `key` of the params, for the role `route`. Missing or ill-formed access
//! fails `bad_request`; a provider kind we do not speak fails `bad_request` too.
Expected<RouteAccess, AiError> route_access_of(const Json& params, std::string_view key, std::string_view route);
//! As above, but JSON null or an absent key gives none.
Expected<std::optional<RouteAccess>, AiError> optional_route_access_of(const Json& params, std::string_view key,
                                                                       std::string_view route);

//! The member `key` of an object, or null.
const Json& member(const Json& object, std::string_view key);

}  // namespace ardel::core
