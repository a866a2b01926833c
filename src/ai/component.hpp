#pragma once
// A started AI component as the handle keeps it, and the body of its reader thread.

#include <atomic>
#include <memory>
#include <thread>

#include "ai/pending.hpp"
#include "ai/process.hpp"
#include "ai/writer.hpp"

namespace ardel::ai {

using LinesHeard = std::shared_ptr<std::atomic<std::uint64_t>>;

struct Component {
  Component() = default;
  // Closes the input, then waits for the reader, which ends soon after the process: destroy
  // a component only once its process has ended (or has been moved out and stopped).
  ~Component() {
    writer.reset();
    if (reader.joinable()) reader.join();
  }
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Process process;  // its input is the writer's
  // The one writer of the component's input; null only while the component is being started.
  std::unique_ptr<RequestWriter> writer;
  // Set by the component's reader thread, under the pending-table lock, when it stops
  // reading; a component nobody reads from counts as dead.
  OutputEnded output_ended = std::make_shared<std::atomic<bool>>(false);
  // How many lines the component has written, counted by its reader: a sign of life.
  LinesHeard lines_heard = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Reads the replies. Joined, never detached, so that no reply completes a request after
  // the link has gone (its waiters' executors may be gone too).
  std::thread reader;
};

// What the student reads when there is no AI component to start: a development build names
// the command that builds it, an installed one says to reinstall.
std::string_view missing_component_message(bool development_build);

// The executable to start: the configured one, else the one located beside the program.
Expected<std::filesystem::path, AiError> component_path(const AiOptions& options);

// One reply line read: the request it answers and its outcome.
struct ReplyLine {
  std::uint64_t id;
  AiOutcome outcome;
};

// A reply line as the reader takes it: none when the line is to be skipped (not JSON, not
// an object with a request id). A lone surrogate escape reads as U+FFFD; a reply nesting
// too deep to read whose id can be found fails that request.
std::optional<ReplyLine> read_reply_line(std::string_view line);

// Reads reply lines from the component's standard output and completes the matching
// slots of requests written to it; when the output ends (or cannot be read, or is not
// UTF-8), fails those of its requests still waiting and returns. Requests written to
// another component are left alone.
void run_ai_reply_reader(const std::shared_ptr<PendingAiRequests>& pending, FileDescriptor output,
                         const OutputEnded& output_ended, const LinesHeard& lines_heard);

}  // namespace ardel::ai
