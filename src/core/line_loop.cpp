// The request loop: one worker thread per request, so a slow request holds up no other;
// each reply is written whole, as its request finishes.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/http.hpp"
#include "core/methods.hpp"
#include "core/provider.hpp"
#include "pipes/pipes.hpp"

namespace ardel::core {
namespace {

constexpr std::chrono::milliseconds kAbandonGrace{2'000};
constexpr std::size_t kInputBufferSize = 65536;

class ReplyWriter {
 public:
  explicit ReplyWriter(int fd) : fd_(fd) {}
  void write(const Json& reply) {
    std::string line = to_json_text(reply);
    line += '\n';
    std::lock_guard guard(lock_);
    std::string_view rest = line;
    while (!rest.empty()) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // nobody reads our answers any more
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::mutex lock_;
};

// Workers for the requests in flight: an idle worker takes the next request, and when
// none is idle a new one starts, so no request waits for another. Workers are kept for
// the next requests rather than ended, sparing thread start-up and teardown.
class Workers {
 public:
  ~Workers() {
    {
      std::lock_guard guard(lock_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void start(std::function<void()> work) {
    std::lock_guard guard(lock_);
    ++running_;
    queue_.push_back(std::move(work));
    if (idle_ >= queue_.size()) {
      work_ready_.notify_one();
    } else {
      threads_.emplace_back([this] { serve(); });
    }
  }

  // Waits until no request is running or the time is up; true when none is.
  bool wait_all(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock_);
    return all_done_.wait_for(guard, limit, [this] { return running_ == 0; });
  }

 private:
  void serve() {
    std::unique_lock guard(lock_);
    for (;;) {
      ++idle_;
      work_ready_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      std::function<void()> work = std::move(queue_.front());
      queue_.pop_front();
      guard.unlock();
      work();
      guard.lock();
      if (--running_ == 0) all_done_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable work_ready_;
  std::condition_variable all_done_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

Json answer(const ComponentSettings& settings, const std::atomic<bool>& abort, const std::string& method_name,
            const Json& params) {
  RequestContext context{settings, abort, Clock::now() + settings.request_deadline, {}};
  Method method = find_method(method_name);
  Expected<Json, AiError> outcome =
      unexpected(new_ai_error_owned("bad_request", "Ardel's AI component has no method \"" + method_name + "\"."));
  if (method != nullptr) {
    // Whatever reading an answer throws fails this request alone, never the component.
    try {
      outcome = method(context, params);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "ardel-core: %s failed: %s\n", method_name.c_str(), failure.what());
      outcome = unexpected(new_ai_error("server", kUnreadableAnswer));
    }
  }
  if (!outcome) {
    AiError& error = outcome.error();
    Json calls = Json::array();
    for (const CallRecord& record : context.calls) calls.push_back(Json::parse(to_json_text(OrderedJson(record))));
    return {{"error", {{"calls", std::move(calls)}, {"kind", error.kind}, {"message", error.message}}}};
  }
  Json result = std::move(*outcome);
  if (result.is_object() && !context.calls.empty()) {
    Json calls = Json::array();
    for (const CallRecord& record : context.calls) calls.push_back(Json::parse(to_json_text(OrderedJson(record))));
    result["calls"] = std::move(calls);
  }
  return {{"result", std::move(result)}};
}

std::chrono::milliseconds positive_env(const char* name, std::chrono::milliseconds fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr) return fallback;
  char* end = nullptr;
  const long parsed = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && parsed > 0 ? std::chrono::milliseconds(parsed) : fallback;
}

}  // namespace

ComponentSettings settings_from_environment() {
  ComponentSettings settings;
  settings.silence_limit = positive_env("ARDEL_CORE_SILENCE_MS", settings.silence_limit);
  settings.request_deadline = positive_env("ARDEL_CORE_DEADLINE_MS", settings.request_deadline);
  settings.stop_grace = positive_env("ARDEL_CORE_STOP_GRACE_MS", settings.stop_grace);
  return settings;
}

int run_component(int input_fd, int output_fd, const ComponentSettings& settings) {
  static_cast<void>(::signal(SIGPIPE, SIG_IGN));  // fails only for a signal that does not exist
  http_global_init();
  ReplyWriter writer(output_fd);
  std::atomic<bool> abort{false};
  Workers in_flight;

  pipes::LineReader reader(input_fd, kInputBufferSize);
  std::string line;
  while (reader.next(line)) {
    Json request = Json::parse(line, nullptr, false);
    const Json& id = member(request, "id");
    if (!id.is_number_unsigned() && !(id.is_number_integer() && id.get<std::int64_t>() >= 0)) {
      std::fprintf(stderr, "ardel-core: skipped a line that is not a request\n");
      continue;
    }
    const Json& method = member(request, "method");
    std::string method_name = method.is_string() ? method.get<std::string>() : std::string();
    in_flight.start([&settings, &abort, &writer, id = Json(id), method_name = std::move(method_name),
                     params = member(request, "params")] {
      Json reply;
      try {
        reply = answer(settings, abort, method_name, params);
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "ardel-core: no reply to %s: %s\n", method_name.c_str(), failure.what());
        reply = {{"error", {{"calls", Json::array()}, {"kind", "server"}, {"message", kUnreadableAnswer}}}};
      }
      reply["id"] = id;
      writer.write(reply);
    });
  }

  // The program stopped us: finish what is quick, abandon the rest.
  if (!in_flight.wait_all(settings.stop_grace)) {
    abort.store(true);
    if (!in_flight.wait_all(kAbandonGrace)) {
      std::fprintf(stderr, "ardel-core: requests still running at the end; leaving them\n");
      std::_Exit(0);
    }
  }
  return 0;
}

}  // namespace ardel::core
