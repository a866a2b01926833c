#pragma once
// What the core's tests share: a host that records what commands ask of the window, and
// answers collected from any thread.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/bridge.hpp"

namespace ardel::testing {

class RecordingHost final : public shell::Host {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    std::lock_guard lock(mutex_);
    events.push_back(std::string(event) + " " + payload_json);
  }
  void allow_asset_folder(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    allowed.push_back(folder.string());
  }
  void forbid_asset_folder(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    forbidden.push_back(folder.string());
  }
  std::optional<std::string> open_url(std::string_view) override { return std::nullopt; }
  std::optional<std::string> open_path(const std::filesystem::path&) override { return std::nullopt; }

  std::vector<std::string> events, allowed, forbidden;

 private:
  std::mutex mutex_;
};

//! "ok:TEXT", "err:TEXT" or "bytes:RAW".
inline std::string shown(const shell::Answer& answer) {
  switch (answer.kind) {
    case shell::Answer::Kind::Json:
      return "ok:" + answer.body;
    case shell::Answer::Kind::Error:
      return "err:" + answer.body;
    case shell::Answer::Kind::Bytes:
      return "bytes:" + answer.body;
  }
  return "?";
}

//! Answers in the order they arrive, each with the call's tag and the answering thread.
class Answers {
 public:
  struct Received {
    std::string tag;
    std::string answer;  // as shown()
    std::thread::id thread;
  };

  shell::Invocation call(std::string command, std::string body, const std::string& tag = "", bool raw = false) {
    return shell::Invocation{std::move(command), std::move(body), raw,
                             shell::Responder([this, tag](const shell::Answer& answer) {
                               std::lock_guard lock(mutex_);
                               received_.push_back({tag, shown(answer), std::this_thread::get_id()});
                               arrived_.notify_all();
                             })};
  }

  //! Waits (at most a generous limit) until `count` answers have arrived.
  std::vector<Received> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return received_.size() >= count; });
    return received_;
  }

  std::size_t count() {
    std::lock_guard lock(mutex_);
    return received_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Received> received_;
};

}  // namespace ardel::testing
