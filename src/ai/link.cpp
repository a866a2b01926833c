#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include "ai/component.hpp"

namespace ardel {
namespace {

constexpr std::string_view kLostMessage = "Lost the AI component. Try again.";
constexpr std::string_view kTooLongMessage = "The model took too long to answer.";

// A record that can no longer be used: its input is closed so that it may end on its
// own; it is kept to be stopped with the others at the end. Those that have ended are
// let go (their readers are at the end of their output). Caller holds the process lock.
void retire(AiProcess& ai, std::unique_ptr<ai::Component> component) {
  component->process.close_stdin();
  std::erase_if(ai.retired, [](auto& old) { return !old->process.running(); });
  ai.retired.push_back(std::move(component));
}

bool usable(ai::Component& component) { return !component.output_ended->load() && component.process.running(); }

// The component a request was written to, and how many lines it had written by then.
struct WrittenTo {
  ai::OutputEnded component;
  ai::LinesHeard lines_heard;
  std::uint64_t lines_before = 0;

  bool heard_since() const { return lines_heard->load() != lines_before; }
};

// Registers the request as waiting on the running component and writes its line, under
// the process lock; none, with nothing left waiting, when there is no component to take it.
std::optional<WrittenTo> write_request(AiProcess& ai, std::uint64_t id, std::shared_ptr<ai::ReplySlot> slot,
                                       std::string_view line) {
  std::lock_guard guard(ai.process_lock);
  if (ai.child && ai.pending_ai_requests->insert(id, std::move(slot), ai.child->output_ended)) {
    WrittenTo written{ai.child->output_ended, ai.child->lines_heard, ai.child->lines_heard->load()};
    if (ai::write_all(ai.child->process.stdin_pipe().get(), line)) return written;
    ai.pending_ai_requests->forget(id);
  }
  if (ai.child) retire(ai, std::move(ai.child));
  return std::nullopt;
}

// Writes a short line to the running component if it is the one named and its input takes
// the line at once (a component that reads nothing may have a full pipe).
bool write_health_request(AiProcess& ai, const WrittenTo& to, std::uint64_t id,
                          std::shared_ptr<ai::ReplySlot> slot, std::string_view line) {
  std::lock_guard guard(ai.process_lock);
  if (!ai.child || ai.child->output_ended != to.component) return false;
  const int fd = ai.child->process.stdin_pipe().get();
  pollfd writable{fd, POLLOUT, 0};
  if (::poll(&writable, 1, 0) != 1 || (writable.revents & POLLOUT) == 0) return false;
  if (!ai.pending_ai_requests->insert(id, std::move(slot), to.component)) return false;
  if (ai::write_all(fd, line)) return true;
  ai.pending_ai_requests->forget(id);
  return false;
}

// After a request timed out on a component that wrote nothing meanwhile: asks it for a
// short health reply, and when none comes and it still writes nothing, ends it as if it had
// died. Its output then ends, which fails its waiting requests; the next request starts a
// new one.
asio::awaitable<void> end_if_frozen(AiProcess& ai, const WrittenTo& to) {
  const std::uint64_t id = ai.next_request_id.fetch_add(1);
  auto executor = co_await asio::this_coro::executor;
  auto slot = std::make_shared<ai::ReplySlot>(executor);
  std::string line = to_json_text(Json{{"id", id}, {"method", "health"}, {"params", Json::object()}});
  line += '\n';
  if (write_health_request(ai, to, id, slot, line)) {
    asio::steady_timer limit(executor, ai.options().health_limit);
    limit.async_wait([slot](const asio::error_code& error) {
      if (!error) slot->time_out();
    });
    std::optional<ai::AiOutcome> outcome = co_await slot->wait();
    limit.cancel();
    ai.pending_ai_requests->forget(id);
    if (outcome) co_return;
  }
  if (to.heard_since()) co_return;
  std::lock_guard guard(ai.process_lock);
  if (!ai.child || ai.child->output_ended != to.component) co_return;
  std::fprintf(stderr, "ardel: the AI component answers nothing; starting a new one\n");
  ai.child->process.signal(SIGKILL);
  retire(ai, std::move(ai.child));
}

}  // namespace

AiProcess::AiProcess(AiOptions options)
    : pending_ai_requests(std::make_shared<ai::PendingAiRequests>()), options_(std::move(options)) {
  ai::ignore_sigpipe();
  if (!options_.credentials) options_.credentials = make_system_keychain();
}

AiProcess::~AiProcess() { stop_ai_component(*this); }

std::size_t pending_request_count(const AiProcess& ai) {
  std::lock_guard guard(ai.pending_ai_requests->lock);
  return ai.pending_ai_requests->slots.size();
}

Expected<Unit, AiError> ensure_ai_component(AiProcess& ai) {
  std::lock_guard guard(ai.process_lock);
  if (ai.child) {
    if (usable(*ai.child)) return Unit{};
    retire(ai, std::move(ai.child));
  }
  auto path = ai::component_path(ai.options());
  if (!path) return unexpected(std::move(path.error()));
  auto spawned = ai::spawn_piped(*path);
  if (!spawned) {
    return unexpected(new_ai_error_owned("server", "Couldn't start the AI component: " + spawned.error()));
  }
  auto component = std::make_unique<ai::Component>();
  component->process = std::move(spawned->process);
  try {
    component->reader =
        std::thread(ai::run_ai_reply_reader, ai.pending_ai_requests, std::move(spawned->stdout_read),
                    component->output_ended, component->lines_heard);
  } catch (const std::system_error& failure) {
    retire(ai, std::move(component));
    return unexpected(
        new_ai_error_owned("server", std::string("Couldn't start the AI component: ") + failure.code().message()));
  }
  ai.child = std::move(component);
  return Unit{};
}

asio::awaitable<Expected<Json, AiError>> ai_call(AiProcess& ai, std::string method, Json params) {
  if (auto started = ensure_ai_component(ai); !started) co_return unexpected(std::move(started.error()));
  const std::uint64_t id = ai.next_request_id.fetch_add(1);

  auto executor = co_await asio::this_coro::executor;
  auto slot = std::make_shared<ai::ReplySlot>(executor);

  Json request = {{"id", id}, {"method", std::move(method)}, {"params", std::move(params)}};
  std::string line = to_json_text(request);
  line += '\n';
  const std::optional<WrittenTo> written = write_request(ai, id, slot, line);
  if (!written) co_return unexpected(new_ai_error("server", kLostMessage));

  asio::steady_timer limit(executor, ai.options().reply_limit);
  limit.async_wait([slot](const asio::error_code& error) {
    if (!error) slot->time_out();
  });
  std::optional<ai::AiOutcome> outcome = co_await slot->wait();
  limit.cancel();
  if (!outcome) {
    ai.pending_ai_requests->forget(id);
    if (!written->heard_since()) co_await end_if_frozen(ai, *written);
    co_return unexpected(new_ai_error("network", kTooLongMessage));
  }
  co_return std::move(*outcome);
}

void stop_ai_component(AiProcess& ai) {
  std::vector<ai::Process> processes;
  std::vector<std::thread> readers;
  {
    std::lock_guard guard(ai.process_lock);
    if (ai.child) ai.retired.push_back(std::move(ai.child));
    for (auto& old : ai.retired) {
      processes.push_back(std::move(old->process));
      if (old->reader.joinable()) readers.push_back(std::move(old->reader));
    }
    ai.retired.clear();
  }
  ai::stop_processes(std::move(processes), {ai.options().stop_grace, ai.options().term_grace});
  // Each process has ended, so its output has too: every reader returns.
  for (std::thread& reader : readers) reader.join();
}

}  // namespace ardel
