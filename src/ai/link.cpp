#include <signal.h>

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

// Registers the request as waiting on the running component and writes its line, under
// the process lock; false, with nothing left waiting, when there is no component to take it.
bool write_request(AiProcess& ai, std::uint64_t id, std::shared_ptr<ai::ReplySlot> slot, std::string_view line) {
  std::lock_guard guard(ai.process_lock);
  if (ai.child && ai.pending_ai_requests->insert(id, std::move(slot), ai.child->output_ended)) {
    if (ai::write_all(ai.child->process.stdin_pipe().get(), line)) return true;
    ai.pending_ai_requests->forget(id);
  }
  if (ai.child) retire(ai, std::move(ai.child));
  return false;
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
    component->reader = std::thread(ai::run_ai_reply_reader, ai.pending_ai_requests,
                                    std::move(spawned->stdout_read), component->output_ended);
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
  if (!write_request(ai, id, slot, line)) co_return unexpected(new_ai_error("server", kLostMessage));

  asio::steady_timer limit(executor, ai.options().reply_limit);
  limit.async_wait([slot](const asio::error_code& error) {
    if (!error) slot->time_out();
  });
  std::optional<ai::AiOutcome> outcome = co_await slot->wait();
  limit.cancel();
  if (!outcome) {
    ai.pending_ai_requests->forget(id);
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
