/*
 * Pairs each outcome with the coroutine waiting for it. The table holds the completing side while
 * the waiter awaits the same slot, and dropping a completer that still has its slot reports the
 * component as stopped.
 */
#include "ai/pending.hpp"

#include <asio/experimental/as_tuple.hpp>
#include <asio/use_awaitable.hpp>

namespace ardel::ai {

asio::awaitable<std::optional<AiOutcome>> ReplySlot::wait() {
  auto [error, outcome] = co_await channel_.async_receive(asio::experimental::as_tuple(asio::use_awaitable));
  if (error) co_return std::nullopt;
  co_return std::move(outcome);
}

ReplyCompleter::~ReplyCompleter() {
  if (slot_) slot_->complete(unexpected(new_ai_error("server", kStoppedMessage)));
}

void ReplyCompleter::complete(AiOutcome outcome) {
  // Moving the slot out leaves the member empty, so a second call and the destructor send nothing
  // more.
  if (auto slot = std::move(slot_)) slot->complete(std::move(outcome));
}

bool PendingAiRequests::insert(std::uint64_t id, std::shared_ptr<ReplySlot> slot, const OutputEnded& component) {
  std::lock_guard guard(lock);
  // Read under the lock that `end_output` holds while it sets the flag and sweeps the table;
  // otherwise a request could slip in after the sweep and never be completed.
  if (component->load()) return false;
  slots.insert_or_assign(id, Waiting{ReplyCompleter(std::move(slot)), component});
  return true;
}

std::optional<ReplyCompleter> PendingAiRequests::take_locked(std::uint64_t id, const OutputEnded& component) {
  auto found = slots.find(id);
  if (found == slots.end() || found->second.component != component) return std::nullopt;
  ReplyCompleter completer = std::move(found->second.completer);
  slots.erase(found);
  return completer;
}

std::vector<ReplyCompleter> PendingAiRequests::end_output(const OutputEnded& component) {
  std::vector<ReplyCompleter> ended;
  std::lock_guard guard(lock);
  component->store(true);
  for (auto entry = slots.begin(); entry != slots.end();) {
    if (entry->second.component == component) {
      ended.push_back(std::move(entry->second.completer));
      entry = slots.erase(entry);
    } else {
      ++entry;
    }
  }
  return ended;
}

void PendingAiRequests::forget(std::uint64_t id) {
  std::lock_guard guard(lock);
  auto found = slots.find(id);
  if (found == slots.end()) return;
  // Without this, erasing the entry would send the stopped failure.
  found->second.completer.discard();
  slots.erase(found);
}

}  // namespace ardel::ai
