/*
 * Looks up embedded files by name with a linear search, and keeps each parsed JSON file for later
 * calls.
 */
#include <map>
#include <mutex>
#include <string>

#include "core/resources.hpp"

namespace ardel::core {

std::string_view resource_text(std::string_view name) {
  for (std::size_t i = 0; i < kResourceCount; ++i)
    if (name == kResources[i].name) return {kResources[i].data, kResources[i].size};
  return {};
}

const Json& resource_json(std::string_view name) {
  static std::mutex lock;
  // Map nodes stay put and none is erased, so returned references remain valid after the lock is
  // released.
  static std::map<std::string, Json, std::less<>> parsed;
  std::lock_guard guard(lock);
  auto found = parsed.find(name);
  if (found == parsed.end()) {
    // With exceptions off, a failed parse gives a discarded value, which is stored as null.
    Json value = Json::parse(resource_text(name), nullptr, false);
    if (value.is_discarded()) value = nullptr;
    found = parsed.emplace(std::string(name), std::move(value)).first;
  }
  return found->second;
}

}  // namespace ardel::core
