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

// A record that can no longer be used: its writer is abandoned, which closes its input so
// that it may end on its own; it is kept to be stopped with the others at the end. Those
// that have ended are let go (their readers are at the end of their output). Caller holds
// the process lock; nothing here waits on the child.
void retire(AiProcess& ai, std::unique_ptr<ai::Component> component) {
  if (component->writer) component->writer->abandon();
  std::erase_if(ai.retired, [](auto& old) { return !old->process.running(); });
  ai.retired.push_back(std::move(component));
}

// For the writer: the request of a line the component's input did not take fails as lost.
ai::RequestWriter::LostLine fail_as_lost(std::shared_ptr<ai::PendingAiRequests> pending,
                                         ai::OutputEnded component) {
  return [pending = std::move(pending), component = std::move(component)](std::uint64_t id) {
    std::lock_guard guard(pending->lock);
    if (auto completer = pending->take_locked(id, component))
      completer->complete(unexpected(new_ai_error("server", kLostMessage)));
  };
}

bool usable(ai::Component& component) {
  return !component.output_ended->load() && !component.writer->failed() && component.process.running();
}

// The component a request was given to, and how many lines it had written by then.
struct SentTo {
  ai::OutputEnded component;
  ai::LinesHeard lines_heard;
  std::uint64_t lines_before = 0;

  bool heard_since() const { return lines_heard->load() != lines_before; }
};

// Registers the request as waiting on the running component and queues its line for the
// component's writer, under the process lock but without writing; none, with nothing left
// waiting, when there is no component to take it.
std::optional<SentTo> send_request(AiProcess& ai, std::uint64_t id, std::shared_ptr<ai::ReplySlot> slot,
                                   std::string line) {
  std::lock_guard guard(ai.process_lock);
  if (ai.child && ai.pending_ai_requests->insert(id, std::move(slot), ai.child->output_ended)) {
    SentTo sent{ai.child->output_ended, ai.child->lines_heard, ai.child->lines_heard->load()};
    if (ai.child->writer->write(id, std::move(line))) return sent;
    ai.pending_ai_requests->forget(id);
  }
  if (ai.child) retire(ai, std::move(ai.child));
  return std::nullopt;
}

// Queues a short line for the running component if it is the one named. Behind lines the
// component does not read, it is never written, so it is never answered.
bool send_health_request(AiProcess& ai, const SentTo& to, std::uint64_t id, std::shared_ptr<ai::ReplySlot> slot,
                         std::string line) {
  std::lock_guard guard(ai.process_lock);
  if (!ai.child || ai.child->output_ended != to.component) return false;
  if (!ai.pending_ai_requests->insert(id, std::move(slot), to.component)) return false;
  if (ai.child->writer->write(id, std::move(line))) return true;
  ai.pending_ai_requests->forget(id);
  return false;
}

// After a request timed out on a component that wrote nothing meanwhile: asks it for a
// short health reply, and when none comes (a component that reads nothing never even gets
// the line) and it still writes nothing, ends it as if it had died. Its output then ends,
// which fails its waiting requests; the next request starts a new one.
asio::awaitable<void> end_if_frozen(AiProcess& ai, const SentTo& to) {
  const std::uint64_t id = ai.next_request_id.fetch_add(1);
  auto executor = co_await asio::this_coro::executor;
  auto slot = std::make_shared<ai::ReplySlot>(executor);
  std::string line = to_json_text(Json{{"id", id}, {"method", "health"}, {"params", Json::object()}});
  line += '\n';
  if (send_health_request(ai, to, id, slot, std::move(line))) {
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
    component->writer = std::make_unique<ai::RequestWriter>(
        std::move(component->process.stdin_pipe()), fail_as_lost(ai.pending_ai_requests, component->output_ended));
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
  const auto asked = std::chrono::steady_clock::now();
  if (auto started = ensure_ai_component(ai); !started) co_return unexpected(std::move(started.error()));
  const std::uint64_t id = ai.next_request_id.fetch_add(1);

  auto executor = co_await asio::this_coro::executor;
  auto slot = std::make_shared<ai::ReplySlot>(executor);

  Json request = {{"id", id}, {"method", std::move(method)}, {"params", std::move(params)}};
  std::string line = to_json_text(request);
  line += '\n';
  const std::optional<SentTo> sent = send_request(ai, id, slot, std::move(line));
  if (!sent) co_return unexpected(new_ai_error("server", kLostMessage));

  // The limit counts from the asking: the time the line waits to be written is in it.
  asio::steady_timer limit(executor, asked + ai.options().reply_limit);
  limit.async_wait([slot](const asio::error_code& error) {
    if (!error) slot->time_out();
  });
  std::optional<ai::AiOutcome> outcome = co_await slot->wait();
  limit.cancel();
  if (!outcome) {
    ai.pending_ai_requests->forget(id);
    if (!sent->heard_since()) co_await end_if_frozen(ai, *sent);
    co_return unexpected(new_ai_error("network", kTooLongMessage));
  }
  co_return std::move(*outcome);
}

void stop_ai_component(AiProcess& ai) {
  std::vector<std::unique_ptr<ai::Component>> components;
  {
    std::lock_guard guard(ai.process_lock);
    if (ai.child) ai.retired.push_back(std::move(ai.child));
    components.swap(ai.retired);
  }
  std::vector<ai::Process> processes;
  for (auto& component : components) {
    component->writer.reset();  // closes the input; never waits on the child
    processes.push_back(std::move(component->process));
  }
  ai::stop_processes(std::move(processes), {ai.options().stop_grace, ai.options().term_grace});
  // Each process has ended, so its output has too: every reader returns.
  components.clear();
}

}  // namespace ardel
