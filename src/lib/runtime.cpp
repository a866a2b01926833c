#include <algorithm>
#include <thread>

#include "lib/runtime.hpp"

namespace ardel {

namespace {

std::size_t worker_thread_count() {
  return std::max<std::size_t>(kMinWorkerThreads, std::thread::hardware_concurrency());
}

}  // namespace

struct Runtime::Pools {
  asio::thread_pool workers{worker_thread_count()};
  asio::thread_pool blocking{kBlockingThreads};
};

Runtime::Runtime() = default;

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  if (!pools_) return;
  // Both pools stop before either is destroyed: a body suspended on one pool may be
  // waiting for work queued on the other.
  pools_->workers.stop();
  pools_->blocking.stop();
  pools_->workers.join();
  pools_->blocking.join();
}

Runtime::Pools& Runtime::pools() {
  std::call_once(started_, [this] { pools_ = std::make_unique<Pools>(); });
  return *pools_;
}

asio::any_io_executor Runtime::workers() { return pools().workers.get_executor(); }

asio::any_io_executor Runtime::blocking_pool() { return pools().blocking.get_executor(); }

}  // namespace ardel
