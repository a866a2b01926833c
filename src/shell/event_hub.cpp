/*
 * Keeps count of which events the page listens to, and offers the operations that start and end a
 * subscription. One map leads from id to event name, the other from event name to its number of
 * listeners. Both change under the same lock, so for each name the count equals the number of ids
 * held for it.
 */
#include "shell/event_hub.hpp"

#include <algorithm>

#include "shell/operation_args.hpp"
#include "shell/window_controls.hpp"

namespace ardel::shell {

// Compares against ASCII ranges, so the locale has no say and other bytes are refused. A name of
// 256 bytes passes; an empty one or one of 257 does not.
bool valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxEventNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

std::uint64_t EventSubscriptions::listen(std::string_view event) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = next_id_++;
  events_by_id_.emplace(id, std::string(event));
  // try_emplace leaves an existing count alone. Two listeners of one new event get two ids and a
  // count of 2.
  auto [count, added] = counts_.try_emplace(std::string(event), 0);
  ++count->second;
  return id;
}

bool EventSubscriptions::unlisten(std::string_view event, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto found = events_by_id_.find(id);
  // Checked before anything changes: an id held for another event must not lower this event's
  // count. Past this test the count is sure to exist.
  if (found == events_by_id_.end() || found->second != event) return false;
  const auto count = counts_.find(event);
  // A count of zero is erased, because listened() tests only whether the name is there.
  if (--count->second == 0) counts_.erase(count);
  events_by_id_.erase(found);
  return true;
}

bool EventSubscriptions::listened(std::string_view event) const {
  std::lock_guard lock(mutex_);
  return counts_.find(event) != counts_.end();
}

// next_id_ is kept, so a late unlisten with an id from before the clear cannot end a newer
// subscription.
void EventSubscriptions::clear() {
  std::lock_guard lock(mutex_);
  events_by_id_.clear();
  counts_.clear();
}

namespace {

std::optional<std::string> event_arg(OperationArgs& args) {
  auto event = args.text("event");
  if (event && !valid_event_name(*event)) {
    args.refuse("event", "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    return std::nullopt;
  }
  return event;
}

// {event} -> the subscription's id.
void listen(OperationContext& context, Invocation& call) {
  OperationArgs args(call);
  const auto event = event_arg(args);
  if (!event) return;
  if (auto* window = window_of(context, call)) answer_value(call, window->events().listen(*event));
}

// {event, id} -> null; an id that was never handed out, or was ended already, is ignored.
void unlisten(OperationContext& context, Invocation& call) {
  OperationArgs args(call);
  const auto event = event_arg(args);
  if (!event) return;
  const auto& id = args.value("id");
  // Negative numbers and fractions are refused here, before the conversion to an unsigned id.
  if (!id.is_number_unsigned()) {
    args.refuse("id", "invalid type: " + std::string(id.type_name()) + ", expected an event id");
    return;
  }
  if (auto* window = window_of(context, call)) {
    // The result is dropped on purpose: ending a subscription twice still answers null.
    window->events().unlisten(*event, id.get<std::uint64_t>());
    answer_value(call, nullptr);
  }
}

constexpr Operation kEventOperations[] = {
    {"shell.event.listen", listen},
    {"shell.event.unlisten", unlisten},
};

}  // namespace

std::span<const Operation> event_operations() { return kEventOperations; }

}  // namespace ardel::shell
