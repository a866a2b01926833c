/*
 * Each entry pairs a command name and its error form with argument decoders and a body whose
 * parameters follow the decoders in order. The echoing bodies answer with their decoded arguments,
 * so a test can read the decoding from the answer alone. Failures come both as returned errors and
 * as thrown exceptions, from plain bodies and from coroutines. Two globals link bodies to the
 * running test: a run counter and the gate, which must be in place before a body that waits on it
 * is dispatched.
 */
#pragma once
// A command table for the dispatcher's tests: bodies that echo what they decoded, fail in
// each error form, or wait on a gate the test opens.

#include <atomic>
#include <memory>
#include <thread>

#include <asio/experimental/concurrent_channel.hpp>
#include <asio/use_awaitable.hpp>

#include "lib/lib.hpp"

namespace ardel::testing {

//! Asynchronous bodies of "wait_for_gate" wait here without holding a thread.
struct Gate {
  explicit Gate(const asio::any_io_executor& executor) : channel(executor, kCapacity) {}
  // Sends one message per waiter, and each message releases one receive. Messages sent before a
  // body reaches its receive stay in the buffer, so opening early works. try_send does not wait
  // and its result is dropped, so at most kCapacity messages can be held for bodies that are not
  // receiving yet.
  void open(std::size_t waiters) {
    for (std::size_t i = 0; i < waiters; ++i) channel.try_send(asio::error_code(), 0);
  }
  static constexpr std::size_t kCapacity = 256;
  asio::experimental::concurrent_channel<void(asio::error_code, int)>
      channel;  // asio 1.22 needs a value beside the code
  // Counts bodies that have arrived and is not lowered when they leave. It goes up just before the
  // receive, so a counted body may not be receiving yet; the channel's buffer covers that gap.
  std::atomic<std::size_t> waiting{0};
};

//! The gate of the test that runs; set by the test before it dispatches.
inline std::unique_ptr<Gate> current_gate;
//! Set by every body of "list_files" that runs.
inline std::atomic<int> list_files_runs{0};

// Chosen over the template for optional Json. An empty optional becomes the string "absent" while
// a held JSON null stays null, so the answer keeps the two apart.
inline Json decoded_value(const std::optional<Json>& value) { return value ? *value : Json("absent"); }
template <class T>
Json decoded_value(const std::optional<T>& value) {
  // An assignmentId of 7 echoes as 7, a missing one as "absent".
  return value ? Json(*value) : Json("absent");
}

inline std::span<const Command> test_table() {
  // Built once, on the first call, and kept until the program ends. The returned span only points
  // into this vector, so a plain local would leave it dangling.
  static const std::vector<Command> table = {
      sync_command("list_courses", ErrorForm::Text, no_args(),
                   [](const CommandContext&) { return Json::array(); }),
      sync_command("list_files", ErrorForm::Text, args(integer("courseId"), optional_integer("assignmentId")),
                   [](const CommandContext&, std::int64_t course, std::optional<std::int64_t> assignment) {
                     // Raised inside the body, after the arguments were decoded, so a call refused
                     // earlier leaves it unchanged. Nothing here resets it, and the count carries
                     // over between tests in one process.
                     ++list_files_runs;
                     return Json{{"courseId", course}, {"assignmentId", decoded_value(assignment)}};
                   }),
      sync_command("session_event", ErrorForm::Value,
                   args(integer("sessionId"), optional_text("itemKey"), json_value("event")),
                   [](const CommandContext&, std::int64_t, const std::optional<std::string>& key, Json event) {
                     return Json{{"itemKey", decoded_value(key)}, {"event", event}};
                   }),
      sync_command(
          "add_course_files", ErrorForm::Text, args(integer("courseId"), text_list("paths")),
          [](const CommandContext&, std::int64_t, const std::vector<std::string>& paths) { return Json(paths); }),
      sync_command(
          "reorder_milestones", ErrorForm::Value, args(integer("assignmentId"), integer_list("ids")),
          [](const CommandContext&, std::int64_t, const std::vector<std::int64_t>& ids) { return Json(ids); }),
      sync_command("add_milestone", ErrorForm::Value,
                   args(integer("assignmentId"), arg<NewMilestone>("milestone")),
                   [](const CommandContext&, std::int64_t, NewMilestone milestone) {
                     return Json{{"title", milestone.title}, {"kind", milestone.kind}};
                   }),
      sync_command("class_base", ErrorForm::Text, args(optional_text("base")),
                   [](const CommandContext&, std::optional<std::string> base) -> Expected<Json, std::string> {
                     // One command gives both outcomes: a base of "x" returns the error "Can't use
                     // x", and no base returns the value "base".
                     if (base) return unexpected("Can't use " + *base);
                     return Json("base");
                   }),
      sync_command("course_model", ErrorForm::Value, args(integer("courseId")),
                   [](const CommandContext&, std::int64_t) -> Expected<Json, AiError> {
                     // A returned error that carries a kind beside its message, unlike the plain
                     // string of class_base.
                     return unexpected(new_ai_error("not_found", "No such course"));
                   }),
      sync_command("remove_course", ErrorForm::Text, args(integer("courseId")),
                   [](const CommandContext&, std::int64_t) -> Unit { throw db::Error("database is locked", 5); }),
      sync_command("delete_assessment", ErrorForm::Value, args(integer("id")),
                   [](const CommandContext&, std::int64_t) -> Unit { throw db::Error("database is locked", 5); }),
      sync_command("inspect_paths", ErrorForm::None, args(text_list("paths")),
                   [](const CommandContext&, const std::vector<std::string>&) -> Unit {
                     // A standard exception instead of the db::Error thrown by the two entries
                     // above, here under the form None.
                     throw std::runtime_error("reading folder: Permission denied");
                   }),
      sync_command("resolve_note", ErrorForm::Value, args(integer("id")),
                   [](const CommandContext&, std::int64_t) -> Expected<Unit, AiError> { return Unit{}; }),
      sync_command("read_file_bytes", ErrorForm::Text, args(integer("fileId")),
                   [](const CommandContext&, std::int64_t) { return RawBytes{std::string("\x00\xff", 2)}; }),
      sync_command("due_count", ErrorForm::Value, args(optional_integer("courseId")),
                   [](const CommandContext&, std::optional<std::int64_t>) { return std::optional<Json>(); }),

      async_command("read_course", ErrorForm::Value, args(integer("courseId"), boolean("force")),
                    [](const CommandContext&, std::int64_t course, bool force) -> asio::awaitable<Json> {
                      co_return Json{{"courseId", course}, {"force", force}};
                    }),
      async_command("transcribe", ErrorForm::Value, args(text("audio"), text("mime"), number("seconds")),
                    [](const CommandContext&, std::string, std::string, double seconds) -> asio::awaitable<Json> {
                      // Only the number is echoed; audio and mime have to decode but do not show
                      // in the answer.
                      co_return Json(seconds);
                    }),
      async_command("send_feedback", ErrorForm::Value,
                    args(text("kind"), text("text"), optional_json_value("meta")),
                    [](const CommandContext&, std::string, std::string,
                       std::optional<Json> meta) -> asio::awaitable<Json> { co_return decoded_value(meta); }),
      async_command("account_status", ErrorForm::Value, no_args(),
                    [](const CommandContext&) -> asio::awaitable<Expected<Unit, AiError>> { co_return Unit{}; }),
      async_command("wait_for_gate", ErrorForm::Value, args(text("name")),
                    [](const CommandContext&, std::string name) -> asio::awaitable<Json> {
                      // The gate is used without a null check, so it must exist before dispatch
                      // and outlive every body still waiting on it. Counting comes before the
                      // suspension, since nothing after the receive runs until the gate opens.
                      ++current_gate->waiting;
                      co_await current_gate->channel.async_receive(asio::use_awaitable);
                      co_return Json(name);
                    }),
      async_command("end_session", ErrorForm::Value, args(integer("sessionId")),
                    [](const CommandContext&, std::int64_t) -> asio::awaitable<Json> {
                      // An awaitable starts its body only when awaited, so this is thrown while
                      // the coroutine runs, not when the command's function is called.
                      throw db::Error("disk I/O error", 10);
                      // Never reached, but the co_return makes the lambda a coroutine. Without it
                      // the throw would leave the plain call itself.
                      co_return Json();
                    }),
      async_command("peek_files", ErrorForm::None, args(text_list("paths")),
                    [](const CommandContext& context, std::vector<std::string> paths) -> asio::awaitable<Json> {
                      // Taken before the first suspension, because the coroutine may continue on
                      // another thread afterwards.
                      const auto body_thread = std::this_thread::get_id();
                      // The work gets its own copy of paths, so it does not depend on the
                      // coroutine's frame.
                      auto peek = context.runtime.blocking([paths] {
                        // An empty list fails inside the blocking work, not in the coroutine body.
                        if (paths.empty()) throw std::runtime_error("nothing to peek");
                        return std::this_thread::get_id();
                      });
                      const auto peek_thread = co_await std::move(peek);
                      // The second flag compares with the peeking thread and not with body_thread:
                      // the coroutine may resume on a different thread from the one it began on,
                      // but it must not go on running where the blocking work ran.
                      co_return Json{{"peekedElsewhere", peek_thread != body_thread},
                                     {"resumedOnWorker", std::this_thread::get_id() != peek_thread}};
                    }),
  };
  return table;
}

}  // namespace ardel::testing
