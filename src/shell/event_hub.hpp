#pragma once
// The page's subscriptions to the program's events, by event name. The page subscribes
// through the shell's listen operation; events nobody listens to are not sent to the page.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace ardel::shell {

// The longest event name the page may listen to.
inline constexpr std::size_t kMaxEventNameLength = 256;

// Event names are letters, digits, "-", "/", ":" and "_", at most kMaxEventNameLength.
bool valid_event_name(std::string_view name);

// Thread-safe: the main thread subscribes, events may be sent from any thread.
class EventSubscriptions {
 public:
  // A fresh id for one more listener of the event.
  std::uint64_t listen(std::string_view event);
  // Ends one subscription; false when the id is not one of the event's.
  bool unlisten(std::string_view event, std::uint64_t id);
  bool listened(std::string_view event) const;
  // The page went away with its listeners.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::string> events_by_id_;       // guarded by mutex_
  std::map<std::string, std::size_t, std::less<>> counts_;  // guarded by mutex_
};

}  // namespace ardel::shell
