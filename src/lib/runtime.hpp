#pragma once
// The async runtime: a worker pool that runs command bodies as coroutines, and a small
// blocking pool for work that would hold a worker thread (file peeks). Part of
// "lib/lib.hpp".

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>

namespace ardel {

//! The number of threads of the blocking pool.
inline constexpr std::size_t kBlockingThreads = 4;
//! The least number of worker threads, however few cores the machine has.
inline constexpr std::size_t kMinWorkerThreads = 2;

//! Note for every body: GCC 12 destroys a lambda or an aggregate temporary twice when it
//! is made inside a co_await expression (`co_await f([x] {...})`, `co_await f(Rec{...})`):
//! make the awaitable in a statement of its own, then `co_await std::move(it)`.
//! Both pools start on first use. `stop` (and the destructor) stops both and joins their
//! threads; work queued after that is kept, never run, and a task still suspended is
//! destroyed without finishing when the runtime goes.
class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  //! Stops both pools and waits for their threads: once it returns no body runs any more.
  //! Main thread; more than once is harmless.
  void stop();

  //! The worker pool's executor. Any thread.
  asio::any_io_executor workers();
  //! The blocking pool's executor. Any thread.
  asio::any_io_executor blocking_pool();

  //! Starts `task` on the worker pool; nothing waits for it or collects its outcome.
  void spawn(asio::awaitable<void> task) { asio::co_spawn(workers(), std::move(task), asio::detached); }

  //! Runs `work` on the blocking pool and resumes the awaiting body on its own executor
  //! with the result; an exception `work` throws is rethrown in the body. Call it in a
  //! statement of its own (see above):
  //!   auto peek = context.runtime.blocking([paths] { return peek_paths(paths); });
  //!   auto peeks = co_await std::move(peek);
  template <class Work>
  asio::awaitable<std::invoke_result_t<Work&>> blocking(Work work) {
    using Result = std::invoke_result_t<Work&>;
    // `work` lives in this coroutine's frame until the inner task has finished with it.
    auto task = [&work]() -> asio::awaitable<Result> { co_return work(); };
    auto done = asio::co_spawn(blocking_pool(), std::move(task), asio::use_awaitable);
    co_return co_await std::move(done);
  }

 private:
  struct Pools;
  Pools& pools();

  std::once_flag started_;
  std::unique_ptr<Pools> pools_;
};

}  // namespace ardel
