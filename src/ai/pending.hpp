#pragma once
// The table of requests waiting for their reply, and the one-shot reply slot.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include "ai/ai.hpp"

namespace ardel::ai {

using AiOutcome = Expected<Json, AiError>;

inline constexpr std::string_view kStoppedMessage = "The AI component stopped unexpectedly. Try again.";

// One request's reply slot. Either side may complete it from any thread; the first
// outcome is the one the waiter takes, later ones are discarded.
class ReplySlot {
 public:
  explicit ReplySlot(const asio::any_io_executor& executor) : channel_(executor, 1) {}

  void complete(AiOutcome outcome) { channel_.try_send(asio::error_code(), std::optional(std::move(outcome))); }
  void time_out() { channel_.try_send(asio::error::timed_out, std::optional<AiOutcome>()); }

  // The outcome, or none when the slot timed out.
  asio::awaitable<std::optional<AiOutcome>> wait();

 private:
  asio::experimental::concurrent_channel<void(asio::error_code, std::optional<AiOutcome>)> channel_;
};

// The completing side of a slot as the pending table holds it. Dropped without an
// outcome, it completes the slot with the stopped-component failure.
class ReplyCompleter {
 public:
  explicit ReplyCompleter(std::shared_ptr<ReplySlot> slot) : slot_(std::move(slot)) {}
  ~ReplyCompleter();
  ReplyCompleter(ReplyCompleter&&) noexcept = default;
  ReplyCompleter& operator=(ReplyCompleter&&) noexcept = default;
  ReplyCompleter(const ReplyCompleter&) = delete;
  ReplyCompleter& operator=(const ReplyCompleter&) = delete;

  void complete(AiOutcome outcome);
  // Gives the slot up without completing it (its own request removed it).
  void discard() { slot_.reset(); }

 private:
  std::shared_ptr<ReplySlot> slot_;
};

// Whether a component's output has ended; set by its reader thread under the table's
// lock. The flag's identity names the component a request was written to.
using OutputEnded = std::shared_ptr<std::atomic<bool>>;

struct PendingAiRequests {
  struct Waiting {
    ReplyCompleter completer;
    OutputEnded component;  // the component the request was written to
  };

  std::mutex lock;
  std::unordered_map<std::uint64_t, Waiting> slots;  // guarded by `lock`

  // Registers a request about to be written to `component`; false, with nothing
  // registered, when that component's output has ended already.
  bool insert(std::uint64_t id, std::shared_ptr<ReplySlot> slot, const OutputEnded& component);
  // Takes the entry of a request written to `component` out; none when no such request
  // waits under `id`. Caller holds `lock`.
  std::optional<ReplyCompleter> take_locked(std::uint64_t id, const OutputEnded& component);
  // Marks the component's output ended and takes out every request written to it.
  std::vector<ReplyCompleter> end_output(const OutputEnded& component);
  // Removes a request's own entry without completing it.
  void forget(std::uint64_t id);
};

}  // namespace ardel::ai
