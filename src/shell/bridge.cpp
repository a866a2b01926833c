#include "shell/bridge.hpp"

#include <mutex>

namespace ardel::shell {

struct Responder::State {
  std::mutex mutex;
  Sink sink;  // emptied by the first answer
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) {
  state_->sink = std::move(sink);
}

void Responder::respond(Answer answer) {
  Sink sink;
  {
    std::lock_guard lock(state_->mutex);
    sink = std::move(state_->sink);
    state_->sink = nullptr;
  }
  if (sink) sink(std::move(answer));
}

}  // namespace ardel::shell
