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
  if (auto slot = std::move(slot_)) slot->complete(std::move(outcome));
}

void PendingAiRequests::insert(std::uint64_t id, std::shared_ptr<ReplySlot> slot) {
  std::lock_guard guard(lock);
  slots.insert_or_assign(id, ReplyCompleter(std::move(slot)));
}

std::optional<ReplyCompleter> PendingAiRequests::take_locked(std::uint64_t id) {
  auto found = slots.find(id);
  if (found == slots.end()) return std::nullopt;
  ReplyCompleter completer = std::move(found->second);
  slots.erase(found);
  return completer;
}

void PendingAiRequests::forget(std::uint64_t id) {
  std::lock_guard guard(lock);
  if (auto completer = take_locked(id)) completer->discard();
}

}  // namespace ardel::ai
