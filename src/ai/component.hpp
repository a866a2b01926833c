#pragma once
// A started AI component as the handle keeps it, and the body of its reader thread.

#include <atomic>
#include <memory>

#include "ai/pending.hpp"
#include "ai/process.hpp"

namespace ardel::ai {

struct Component {
  Process process;
  // Set by the component's reader thread, under the pending-table lock, when it stops
  // reading; a component nobody reads from counts as dead.
  std::shared_ptr<std::atomic<bool>> output_ended = std::make_shared<std::atomic<bool>>(false);
};

// The executable to start: the configured one, else the one located beside the program.
Expected<std::filesystem::path, AiError> component_path(const AiOptions& options);

// Reads reply lines from the component's standard output and completes the matching
// slots; when the output ends (or cannot be read, or is not UTF-8), fails every request
// still waiting and returns.
void run_ai_reply_reader(std::shared_ptr<PendingAiRequests> pending, FileDescriptor output,
                         std::shared_ptr<std::atomic<bool>> output_ended);

}  // namespace ardel::ai
