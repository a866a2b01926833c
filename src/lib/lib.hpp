#pragma once
//! The application core: start-up, the application state, the setup step, the command
//! table and its dispatcher, and the async runtime the asynchronous commands run on.
//!
//! This is the module's one public header; the headers it includes are parts of it.
//! A command group lives in its own file (commands_<group>.cpp) as a function returning
//! its rows (see lib/command.hpp); command_table.cpp joins the groups.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "lib/arguments.hpp"
#include "lib/command.hpp"
#include "lib/runtime.hpp"
#include "records/expected.hpp"
#include "shell/bridge.hpp"

namespace ardel {

// ---------------------------------------------------------------------------------------
// The application state

//! The one state object of the system, built by the setup step and kept until the
//! program ends. Released `db` first (the connection closes), then `ai` (the component
//! stops).
struct AppState {
  AppState(db::Database database, AiOptions ai_options);
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  db::Database db;
  AiProcess ai;
};

//! Runs `work` with the connection under the database lock and gives back its result.
//! `work` is an ordinary function, never a coroutine, so the lock cannot be held across a
//! suspension; asynchronous bodies call this once per section between their waits.
template <class Work>
auto under_database_lock(AppState& state, Work&& work) {
  using Result = std::invoke_result_t<Work, db::Connection&>;
  static_assert(!lib_detail::IsAwaitable<std::remove_cvref_t<Result>>::value,
                "the database lock is never held across a co_await");
  static_assert(!std::is_reference_v<Result>, "nothing guarded by the lock leaves it");
  auto guard = state.db.lock();
  return std::forward<Work>(work)(guard.connection());
}

//! Lets the page read `folder` and everything below it through the asset protocol.
void allow_course_folder(shell::Host& host, std::string_view folder);

// ---------------------------------------------------------------------------------------
// The command table and the dispatcher

//! Every command of the system, joined from the command groups.
std::span<const Command> command_table();

//! Matches command names against a table: whole name, byte for byte.
class Dispatcher {
 public:
  //! The names of `table` must be distinct; `table` must outlive the dispatcher.
  explicit Dispatcher(std::span<const Command> table);

  //! The row of exactly this name, else null.
  const Command* find(std::string_view name) const;

 private:
  std::vector<const Command*> by_name_;  // sorted by name
};

// ---------------------------------------------------------------------------------------
// The application

struct AppOptions {
  AiOptions ai;
};

//! The system as the shell sees it: the setup step and the dispatch hook. It owns the
//! state, the runtime and the dispatcher; the runtime is stopped before the state is
//! released, and its queued work is dropped after.
class Application {
 public:
  explicit Application(AppOptions options = {}, std::span<const Command> table = command_table());
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  //! The setup step: opens and migrates the database in the data folder, allows every
  //! course folder in the asset protocol and builds the state. Main thread, once. The
  //! error is the text start-up ends with. `host` must outlive the application.
  Expected<Unit, std::string> setup_hook(shell::Host& host);
  //! The bridge's dispatch hook. Main thread. Starts the named command and returns true:
  //! a synchronous one has answered when this returns, an asynchronous one answers from
  //! its task, in the order the bodies finish. A name not in the table returns false and
  //! leaves the call untouched.
  bool invoke_dispatch(shell::Invocation& call);

  //! Stops the runtime and waits for its threads, so that no body reaches the host or the
  //! state any more: call it once the main loop has returned, before the shell goes. A
  //! body still waiting then never answers. Main thread.
  void stop() { runtime_.stop(); }

  //! The state after a successful setup step, else null.
  AppState* state() { return state_.get(); }
  //! The runtime the asynchronous bodies run on.
  Runtime& runtime() { return runtime_; }

 private:
  AppOptions options_;
  Dispatcher dispatcher_;
  shell::Host* host_ = nullptr;
  std::unique_ptr<AppState> state_;
  Runtime runtime_;  // the destructor stops it, then releases the state
};

//! The answer to a command met before the setup step has built the state.
std::string state_missing_text(std::string_view command);

// ---------------------------------------------------------------------------------------
// Start-up

//! Builds the shell from the application context and runs its event loop until the window
//! closes; returns the process's exit status (101 for every start-up failure).
int run(int argc, char** argv);

}  // namespace ardel
