/*
 * Keeps credentials in process memory behind the credential entry interface and lets a caller make
 * chosen operations fail. The store and its entries share one state through a shared pointer, so
 * entries for the same user see each other's writes and outlive the store. Each operation takes
 * the state's lock and checks for an injected failure before it touches the secrets.
 */
#include <map>

#include "ai/ai.hpp"

namespace ardel {

struct MemoryCredentialStore::State {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> secrets;
  std::map<Operation, std::string> failures;

  // The injected failure of `operation`, if any. Caller holds `lock`.
  std::optional<std::string> failure(Operation operation) const {
    auto found = failures.find(operation);
    // The text is copied out, so callers may move from it while the injected failure stays in
    // place for the next call.
    return found == failures.end() ? std::nullopt : std::optional(found->second);
  }
};

namespace {

using Operation = MemoryCredentialStore::Operation;

class MemoryEntry final : public CredentialEntry {
 public:
  MemoryEntry(std::shared_ptr<MemoryCredentialStore::State> state, std::string user)
      : state_(std::move(state)), user_(std::move(user)) {}

  Expected<std::optional<std::string>, std::string> secret() override {
    std::lock_guard guard(state_->lock);
    if (auto failure = state_->failure(Operation::Read)) return unexpected(std::move(*failure));
    auto found = state_->secrets.find(user_);
    // No secret for this user is a success holding an empty optional, not an error.
    if (found == state_->secrets.end()) return std::optional<std::string>();
    return std::optional(found->second);
  }

  Expected<SecretPlace, std::string> set_secret(std::string_view secret) override {
    std::lock_guard guard(state_->lock);
    if (auto failure = state_->failure(Operation::Save)) return unexpected(std::move(*failure));
    state_->secrets.insert_or_assign(user_, std::string(secret));
    return SecretPlace::Store;
  }

  Expected<Unit, std::string> remove() override {
    std::lock_guard guard(state_->lock);
    if (auto failure = state_->failure(Operation::Delete)) return unexpected(std::move(*failure));
    // Erasing a user without a secret does nothing, so removing twice still succeeds.
    state_->secrets.erase(user_);
    return Unit{};
  }

 private:
  std::shared_ptr<MemoryCredentialStore::State> state_;
  std::string user_;
};

}  // namespace

MemoryCredentialStore::MemoryCredentialStore() : state_(std::make_shared<State>()) {}
MemoryCredentialStore::~MemoryCredentialStore() = default;

Expected<std::unique_ptr<CredentialEntry>, std::string> MemoryCredentialStore::entry(std::string_view user) {
  std::lock_guard guard(state_->lock);
  if (auto failure = state_->failure(Operation::Open)) return unexpected(std::move(*failure));
  return std::unique_ptr<CredentialEntry>(std::make_unique<MemoryEntry>(state_, std::string(user)));
}

// Sets or, given no description, clears the failure of one operation. After `fail(Operation::Read,
// "locked")`, `secret()` returns "locked" every time, while `set_secret()` still stores.
void MemoryCredentialStore::fail(Operation operation, std::optional<std::string> description) {
  std::lock_guard guard(state_->lock);
  if (description)
    state_->failures.insert_or_assign(operation, std::move(*description));
  else
    state_->failures.erase(operation);
}

}  // namespace ardel
