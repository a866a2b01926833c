/*
 * Runs the account commands as coroutines that build their parameters with account_context and
 * send them through ai_call. Signing in takes two of them: account_start has a code sent, then
 * account_verify trades the code for a token, stores it and loads the account with it. The stored
 * token is the state they share, and load_account deletes it once the service refuses it.
 */
#include "ai/ai.hpp"

namespace ardel {
namespace {

constexpr std::string_view kNoTokenMessage = "Ardel didn't send a sign-in token.";
constexpr std::string_view kNotLoadedMessage = "Signed in, but couldn't load your account.";
constexpr std::string_view kSignInRejectedMessage = "The sign-in didn't work. Ask for a new code and try again.";

// The account as the service reports it for the stored token.
struct LoadedAccount {
  // NoToken and TokenRejected both come without an account. They are kept apart because
  // account_verify answers them with different errors, while account_status reports either as
  // signed out.
  enum class State { SignedIn, NoToken, TokenRejected };
  State state = State::NoToken;
  std::optional<Account> account;
};

AiError store_failure(std::string text) { return new_ai_error_owned("server", std::move(text)); }

asio::awaitable<Expected<LoadedAccount, AiError>> load_account(AiProcess& ai) {
  auto context = account_context(ai);
  if (!context) co_return unexpected(std::move(context.error()));
  // Being signed out is a result, not an error: the default LoadedAccount goes back and no request
  // is sent.
  if (context->at("token").is_null()) co_return LoadedAccount{};

  auto reply = co_await ai_call(ai, "account", std::move(*context));
  if (!reply) {
    // Only an auth error speaks about the token. After any other kind, such as network on a
    // timeout, the token stays stored, so a passing fault does not sign the student out.
    if (reply.error().kind != "auth") co_return unexpected(std::move(reply.error()));
    // The service refused the token: forget it.
    if (auto deleted = delete_session_key(ai.credentials(), kSessionUser); !deleted)
      co_return unexpected(store_failure(std::move(deleted.error())));
    co_return LoadedAccount{LoadedAccount::State::TokenRejected, std::nullopt};
  }
  auto account = account_from_json(*reply);
  if (!account) co_return unexpected(new_ai_error_owned("server", std::move(account.error())));
  co_return LoadedAccount{LoadedAccount::State::SignedIn, std::move(*account)};
}

}  // namespace

asio::awaitable<Expected<Unit, AiError>> account_start(AiProcess& ai, std::string email) {
  auto params = account_context(ai);
  if (!params) co_return unexpected(std::move(params.error()));
  (*params)["email"] = std::move(email);
  auto reply = co_await ai_call(ai, "authStart", std::move(*params));
  if (!reply) co_return unexpected(std::move(reply.error()));
  co_return Unit{};
}

asio::awaitable<Expected<Account, AiError>> account_verify(AiProcess& ai, std::string email, std::string code) {
  auto params = account_context(ai);
  if (!params) co_return unexpected(std::move(params.error()));
  (*params)["email"] = std::move(email);
  (*params)["code"] = std::move(code);
  auto reply = co_await ai_call(ai, "authVerify", std::move(*params));
  if (!reply) co_return unexpected(std::move(reply.error()));

  // Both checks come before at and get_ref, which throw on a missing key or another type.
  const Json* token = reply->is_object() && reply->contains("token") ? &reply->at("token") : nullptr;
  if (token == nullptr || !token->is_string()) co_return unexpected(new_ai_error("server", kNoTokenMessage));
  // Must come before load_account, which takes the token from the store and not from this reply.
  auto saved = save_session_key(ai.credentials(), kSessionUser, token->get_ref<const std::string&>());
  if (!saved) co_return unexpected(store_failure(std::move(saved.error())));
  const bool in_memory_only = *saved == SecretPlace::RunMemory;

  auto loaded = co_await load_account(ai);
  if (!loaded) co_return unexpected(std::move(loaded.error()));
  switch (loaded->state) {
    case LoadedAccount::State::SignedIn:
      // exchange returns the earlier value, so the first memory-only sign-in sees false and
      // carries the notice, and later ones see true. A token that reached the store leaves the
      // flag untouched.
      if (in_memory_only && !ai.told_token_in_memory.exchange(true))
        loaded->account->notice = std::string(kNoKeyringNotice);
      co_return std::move(*loaded->account);
    // load_account has already deleted the refused token here.
    case LoadedAccount::State::TokenRejected:
      co_return unexpected(new_ai_error("auth", kSignInRejectedMessage));
    case LoadedAccount::State::NoToken:
      break;
  }
  co_return unexpected(new_ai_error("server", kNotLoadedMessage));
}

asio::awaitable<Expected<std::optional<Account>, AiError>> account_status(AiProcess& ai) {
  auto loaded = co_await load_account(ai);
  if (!loaded) co_return unexpected(std::move(loaded.error()));
  co_return std::move(loaded->account);
}

asio::awaitable<Expected<Unit, AiError>> account_sign_out(AiProcess& ai) {
  // Built before the deletion below, because signOut has to carry the token that is about to go.
  auto params = account_context(ai);
  if (!params) co_return unexpected(std::move(params.error()));
  // Signing out locally must not depend on the service: the outcome is ignored.
  (void)co_await ai_call(ai, "signOut", std::move(*params));
  if (auto deleted = delete_session_key(ai.credentials(), kSessionUser); !deleted)
    co_return unexpected(store_failure(std::move(deleted.error())));
  co_return Unit{};
}

}  // namespace ardel
