#pragma once
//! The AI component (`ardel-core`): answers the program's JSON-lines requests on its
//! standard input and output, calling the model provider's messages API and the maker's
//! account service over HTTPS.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "records/records.hpp"

namespace ardel::core {

//! The longest one request may take, all its calls and retries together; below the
//! program's own wait for a reply (330 s).
inline constexpr std::chrono::milliseconds kRequestDeadline{300'000};
//! The slowest a model is counted on to write: each effort's largest answer fits the
//! request's deadline at this rate.
inline constexpr int kSlowestTokensPerSecond = 50;

struct ComponentSettings {
  //! The longest a model's streamed answer may go without a byte; it may take as long as
  //! the request has while bytes keep coming.
  std::chrono::milliseconds silence_limit{60'000};
  //! The longest one exchange with the account service may take.
  std::chrono::milliseconds service_timeout{150'000};
  std::chrono::milliseconds request_deadline = kRequestDeadline;
  //! How long the end of input waits for requests in flight before abandoning them.
  std::chrono::milliseconds stop_grace{3'000};
  //! The first wait before a rate-limited call is tried again (doubled each time).
  std::chrono::milliseconds retry_backoff{1'000};
};

//! The defaults, with ARDEL_CORE_SILENCE_MS, ARDEL_CORE_DEADLINE_MS (per request) and
//! ARDEL_CORE_STOP_GRACE_MS applied when set to a positive number.
ComponentSettings settings_from_environment();

//! Reads request lines from `input_fd` until it ends, answers each on `output_fd` as it
//! finishes, then waits out the stop grace. Returns the exit status.
int run_component(int input_fd, int output_fd, const ComponentSettings& settings);

//! Whether a credential may be sent to `url`: https with any host, or plain http to a
//! loopback address only. The refusal is a sentence for the student.
Expected<Unit, std::string> check_credential_url(std::string_view url);

//! The output and thinking budget of an effort ("low", "medium", "high"; else "low").
struct OutputBudget {
  int max_tokens = 0;
  int thinking_tokens = 0;  // 0: no extended thinking
};
OutputBudget budget_for_effort(std::string_view effort);

//! Token counts of one model call, as the provider's usage reports them.
struct TokenUsage {
  std::int64_t input = 0;
  std::int64_t output = 0;
  std::int64_t cache_read = 0;
  std::int64_t cache_write = 0;
};
//! The call's cost from the price table; none for a model the table does not price.
std::optional<double> call_cost_usd(std::string_view model, const TokenUsage& usage);

//! Whether a lesson document keeps the board block contract; the first fault when not.
std::optional<std::string> lesson_document_fault(const Json& lesson);
//! Whether a list of board blocks keeps the contract, every id being `item_id`, a hyphen
//! and a short id without a hyphen; the first fault when not.
std::optional<std::string> board_blocks_fault(const Json& blocks, std::string_view item_id);

}  // namespace ardel::core
