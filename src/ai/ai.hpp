#pragma once
//! The link to the AI component: the child process and its JSON-lines protocol, model
//! route access, the session token in the system keychain, and the account commands.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "records/expected.hpp"
#include "records/records.hpp"

namespace ardel {

namespace ai {
struct Component;
struct PendingAiRequests;
}  // namespace ai

// ---------------------------------------------------------------------------------------
// Session token store

//! Where a saved secret went: the store, or (the store out of reach) this run's memory only.
enum class SecretPlace { Store, RunMemory };

//! One entry of a credential store: the application identifier as service, one user.
class CredentialEntry {
 public:
  virtual ~CredentialEntry() = default;
  //! The secret; nothing when no such entry exists; else the store's own description.
  virtual Expected<std::optional<std::string>, std::string> secret() = 0;
  //! Creates the entry or replaces its secret; says where the secret went.
  virtual Expected<SecretPlace, std::string> set_secret(std::string_view secret) = 0;
  //! Deleting an entry that does not exist succeeds.
  virtual Expected<Unit, std::string> remove() = 0;
};

//! Where the session token lives. The system's store is the Secret Service keychain.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  //! Opens the entry of `user`; the store's own description when it refuses.
  virtual Expected<std::unique_ptr<CredentialEntry>, std::string> entry(std::string_view user) = 0;
};

//! The Secret Service keychain (libsecret); attributes service and user. When the service
//! cannot be reached (no session bus, no service, a collection that stays locked), a lookup
//! finds nothing and a save keeps the secret in this run's memory only; a later save that
//! reaches the service stores it there again. Deleting also forgets the memory copy.
std::unique_ptr<CredentialStore> make_system_keychain();

//! A store in memory, for tests and the headless command runner. Thread-safe.
class MemoryCredentialStore final : public CredentialStore {
 public:
  MemoryCredentialStore();
  ~MemoryCredentialStore() override;
  Expected<std::unique_ptr<CredentialEntry>, std::string> entry(std::string_view user) override;

  enum class Operation { Open, Read, Save, Delete };
  //! While set, `operation` fails with this description, as a broken store would.
  void fail(Operation operation, std::optional<std::string> description);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

//! The credential store's service: the application identifier.
inline constexpr std::string_view kApplicationId = "app.ardel.study";
//! The one user under which the session token is kept.
inline constexpr std::string_view kSessionUser = "ardel-session";

//! The stored session token, or nothing when signed out; else the failure text.
Expected<std::optional<std::string>, std::string> read_session_key(CredentialStore& store);
Expected<SecretPlace, std::string> save_session_key(CredentialStore& store, std::string_view user,
                                                    std::string_view token);
//! Deleting an absent token succeeds.
Expected<Unit, std::string> delete_session_key(CredentialStore& store, std::string_view user);

// ---------------------------------------------------------------------------------------
// The AI component handle

//! How long a request waits for its reply, counted from when it is asked for (the time its
//! line waits to be written included).
inline constexpr std::chrono::milliseconds kAiReplyLimit{330'000};

struct AiOptions {
  //! Where the session token lives; null means the system keychain.
  std::unique_ptr<CredentialStore> credentials;
  //! The component to start; none means the one found beside the program.
  std::optional<std::filesystem::path> component;
  std::chrono::milliseconds reply_limit = kAiReplyLimit;
  //! When a request times out and its component has written nothing since, how long a
  //! health request waits before the component counts as frozen and is ended.
  std::chrono::milliseconds health_limit{10'000};
  //! How long stopping waits after closing the component's input, then after SIGTERM.
  std::chrono::milliseconds stop_grace{5000};
  std::chrono::milliseconds term_grace{2000};
};

//! The AI component handle: one per program, held by the application state. The
//! component is started by the first request and again after it has died.
class AiProcess {
 public:
  //! Also makes SIGPIPE ignored in the program, so that a write to a dead component
  //! fails as a value instead of ending the program.
  explicit AiProcess(AiOptions options = {});
  //! Runs `stop_ai_component`.
  ~AiProcess();
  AiProcess(const AiProcess&) = delete;
  AiProcess& operator=(const AiProcess&) = delete;

  CredentialStore& credentials() { return *options_.credentials; }
  const AiOptions& options() const { return options_; }

  //! The process lock: guards `child` and `retired`. Never held across I/O to the child:
  //! a request's line is queued for the component's one writer thread.
  std::mutex process_lock;
  //! The running component, or null.
  std::unique_ptr<ai::Component> child;
  //! Components given up without being stopped (their input closed); stopped at the end.
  std::vector<std::unique_ptr<ai::Component>> retired;
  //! Request id -> reply slot, shared with every reader thread; has its own lock.
  std::shared_ptr<ai::PendingAiRequests> pending_ai_requests;
  //! Set once the student has been told that the token lives in this run's memory only.
  std::atomic<bool> told_token_in_memory{false};
  //! Never reset: ids are unique for the whole run, across restarts of the component.
  std::atomic<std::uint64_t> next_request_id{0};

 private:
  AiOptions options_;
};

//! Sends one request and waits, without holding a thread, for its reply: the reply's
//! `result` (null when it had none), the component's own error unchanged, or the link's
//! errors (kind `server`, or `network` after the reply limit).
asio::awaitable<Expected<Json, AiError>> ai_call(AiProcess& ai, std::string method, Json params);

//! Makes sure a component is running; the first step of `ai_call`. Blocking.
Expected<Unit, AiError> ensure_ai_component(AiProcess& ai);

//! Releases the component: abandons its writer and closes its input, waits up to the stop
//! grace, then SIGTERM, the term grace, SIGKILL, and reaps it. Never waits longer than the
//! two graces, whatever the component does.
void stop_ai_component(AiProcess& ai);

//! The number of requests waiting for a reply.
std::size_t pending_request_count(const AiProcess& ai);

//! Where the AI component is found for a program whose executable is `own_executable`:
//! `ardel-core` beside it, else (development builds only) the source tree's copy.
Expected<std::filesystem::path, AiError> locate_ai_component(const std::filesystem::path& own_executable);

// ---------------------------------------------------------------------------------------
// Route access and the account context

//! The maker's service when ARDEL_API_URL is not set.
inline constexpr std::string_view kBuiltinApiUrl = "https://api.ardel.app";

//! ARDEL_API_URL as it is set (empty included) when it is valid UTF-8, else the built-in URL.
//! Read again on every call.
std::string api_base_url();

//! What a model request carries for one model role: {access: {provider, secret}, effort,
//! model}. Fails `not_found` "No {} job." for a route that does not exist, `auth` when
//! signed out, `server` when the keychain cannot be read.
Expected<Json, AiError> route_access(AiProcess& ai, std::string_view route);

//! What every account request carries: {api, token}; token is null when signed out.
Expected<Json, AiError> account_context(AiProcess& ai);

// ---------------------------------------------------------------------------------------
// Account commands (asynchronous command bodies)

//! Asks the service to send a sign-in code to `email`.
asio::awaitable<Expected<Unit, AiError>> account_start(AiProcess& ai, std::string email);
//! What the first sign-in of a run without a reachable keychain tells the student.
inline constexpr std::string_view kNoKeyringNotice =
    "No keyring was found, so Ardel will ask you to sign in again next time.";

//! Exchanges the code for a session token, keeps it in the keychain, loads the account.
//! A token kept in memory only gives the account `kNoKeyringNotice` once a run.
asio::awaitable<Expected<Account, AiError>> account_verify(AiProcess& ai, std::string email, std::string code);
//! The signed-in account, or none when signed out.
asio::awaitable<Expected<std::optional<Account>, AiError>> account_status(AiProcess& ai);
//! Ends the session at the service (its outcome ignored) and deletes the token.
asio::awaitable<Expected<Unit, AiError>> account_sign_out(AiProcess& ai);
//! Forwards the student's feedback; `meta` goes out as null when not given.
asio::awaitable<Expected<Unit, AiError>> send_feedback(AiProcess& ai, std::string kind, std::string text,
                                                       std::optional<Json> meta);
//! Turns a voice recording into text; the empty text when the reply has none.
asio::awaitable<Expected<std::string, AiError>> transcribe(AiProcess& ai, std::string audio, std::string mime,
                                                           double seconds);

}  // namespace ardel
