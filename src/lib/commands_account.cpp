// The account commands: signing in and out, the signed-in account, feedback and voice
// typing, all through the AI component. Every failure is an error value.

#include "lib/command_groups.hpp"
#include "lib/lib.hpp"

namespace ardel {

namespace {

// The context reference points into the frame of run_async_call, which awaits this coroutine to
// its end. The email is taken by value, so this frame owns it.
asio::awaitable<Expected<Unit, AiError>> start_sign_in(const CommandContext& context, std::string email) {
  auto started = account_start(context.state.ai, std::move(email));
  co_return co_await std::move(started);
}

asio::awaitable<Expected<Account, AiError>> verify_sign_in(const CommandContext& context, std::string email,
                                                           std::string code) {
  auto verified = account_verify(context.state.ai, std::move(email), std::move(code));
  co_return co_await std::move(verified);
}

// An empty optional is a success and reaches the page as `null`, so "no account" stays distinct
// from a status check that failed, which arrives as an error value.
asio::awaitable<Expected<std::optional<Account>, AiError>> signed_in_account(const CommandContext& context) {
  auto status = account_status(context.state.ai);
  co_return co_await std::move(status);
}

// Success carries no data: Unit is answered as `null`.
asio::awaitable<Expected<Unit, AiError>> sign_out(const CommandContext& context) {
  auto signed_out = account_sign_out(context.state.ai);
  co_return co_await std::move(signed_out);
}

asio::awaitable<Expected<Unit, AiError>> forward_feedback(const CommandContext& context, std::string kind,
                                                          std::string text, std::optional<Json> meta) {
  auto sent = send_feedback(context.state.ai, std::move(kind), std::move(text), std::move(meta));
  co_return co_await std::move(sent);
}

// The recording arrives as a JSON string and is handed on unchanged with its type and length. The
// resulting text is answered as a JSON string.
asio::awaitable<Expected<std::string, AiError>> transcribe_recording(const CommandContext& context,
                                                                     std::string audio, std::string mime,
                                                                     double seconds) {
  auto text = transcribe(context.state.ai, std::move(audio), std::move(mime), seconds);
  co_return co_await std::move(text);
}

}  // namespace

std::vector<Command> account_commands() {
  std::vector<Command> rows;
  rows.push_back(async_command("account_start", ErrorForm::Value, args(text("email")), start_sign_in));
  // Both arguments are strings, so the static_assert in async_command can't notice a swap: the key
  // order here has to follow the parameter order of verify_sign_in.
  rows.push_back(
      async_command("account_verify", ErrorForm::Value, args(text("email"), text("code")), verify_sign_in));
  rows.push_back(async_command("account_status", ErrorForm::Value, no_args(), signed_in_account));
  rows.push_back(async_command("account_sign_out", ErrorForm::Value, no_args(), sign_out));
  // The same holds for kind and text. A bad argument is answered before forward_feedback runs, so
  // nothing is sent.
  rows.push_back(async_command("send_feedback", ErrorForm::Value,
                               args(text("kind"), text("text"), optional_json_value("meta")), forward_feedback));
  rows.push_back(async_command("transcribe", ErrorForm::Value,
                               args(text("audio"), text("mime"), number("seconds")), transcribe_recording));
  return rows;
}

}  // namespace ardel
