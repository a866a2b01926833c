#pragma once
// Runs link coroutines to completion on a two-thread worker pool, as the program does.

#include <chrono>
#include <future>
#include <optional>
#include <utility>

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>

namespace ardel::testing {

inline constexpr int kTestWorkers = 2;

// co_spawn needs a default-constructible result; Expected has none.
template <class T>
asio::awaitable<std::optional<T>> as_optional(asio::awaitable<T> task) {
  co_return co_await std::move(task);
}

// A future of the task's result, which `get()` gives as the task's own type.
template <class T>
class Pending {
 public:
  explicit Pending(std::future<std::optional<T>> future) : future_(std::move(future)) {}
  T get() { return *future_.get(); }
  //! Whether the task has finished by then.
  bool ready_by(std::chrono::steady_clock::time_point deadline) const {
    return future_.wait_until(deadline) == std::future_status::ready;
  }

 private:
  std::future<std::optional<T>> future_;
};

class Workers {
 public:
  template <class T>
  T run(asio::awaitable<T> task) {
    return start(std::move(task)).get();
  }
  template <class T>
  Pending<T> start(asio::awaitable<T> task) {
    return Pending<T>(asio::co_spawn(pool_, as_optional(std::move(task)), asio::use_future));
  }

 private:
  asio::thread_pool pool_{kTestWorkers};
};

}  // namespace ardel::testing
