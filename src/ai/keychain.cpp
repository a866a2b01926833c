/*
 * Keeps secrets in the Secret Service through libsecret and falls back to this run's memory when
 * the service is out of reach. Keychain hands out KeychainEntry objects that share one RunMemory,
 * so a secret saved through one entry is found through a later one for the same user. After a
 * failed call, out_of_reach decides between falling back and reporting the error.
 */
#include <map>
#include <mutex>

#include <libsecret/secret.h>

#include "ai/ai.hpp"
#include "ai/utf8.hpp"

namespace ardel {
namespace {

constexpr const char* kSecretLabel = "Ardel session";

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// The secret's memory is wiped when it is freed.
struct SecretDeleter {
  void operator()(gchar* secret) const { secret_password_free(secret); }
};
using SecretPtr = std::unique_ptr<gchar, SecretDeleter>;

// Built once, on first use. Being static, the schema outlives the calls that are handed its
// address.
const SecretSchema* session_schema() {
  static const SecretSchema schema = [] {
    // Zeroing also ends the attribute list: the slot after the two filled below has a null name.
    SecretSchema s{};
    s.name = "app.ardel.study.Credential";
    // Items are matched by service and user alone, whatever schema name they were stored under.
    s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

std::string describe(const ErrorPtr& error) {
  return error && error->message ? error->message : "unknown keychain failure";
}

// The Secret Service cannot be reached: no session bus, no service on it, or a collection
// that stays locked (its unlock prompt cannot be shown or was dismissed).
bool out_of_reach(const ErrorPtr& error) {
  if (!error) return true;  // a store refused without a reason: the unlock did not happen
  // Any code of these two domains counts, whereas the libsecret and D-Bus domains are narrowed to
  // certain codes.
  if (error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR) return true;
  if (error->domain == SECRET_ERROR) return error->code == SECRET_ERROR_IS_LOCKED;
  if (error->domain != G_DBUS_ERROR) return false;
  // Other D-Bus codes, such as G_DBUS_ERROR_ACCESS_DENIED, are reported to the caller and do not
  // lead to the memory fallback.
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      return true;
    default:
      return false;
  }
}

// Secrets saved while the service was out of reach, by user; this run only.
struct RunMemory {
  std::mutex lock;
  std::map<std::string, std::string, std::less<>> secrets;
};

class KeychainEntry final : public CredentialEntry {
 public:
  KeychainEntry(std::shared_ptr<RunMemory> memory, std::string service, std::string user)
      : memory_(std::move(memory)), service_(std::move(service)), user_(std::move(user)) {}

  Expected<std::optional<std::string>, std::string> secret() override {
    {
      // Memory is asked first: a copy is there only when a save could not reach the service and no
      // later one did, so the store may still hold an older secret. The guard ends before the
      // blocking lookup.
      std::lock_guard guard(memory_->lock);
      if (auto found = memory_->secrets.find(user_); found != memory_->secrets.end())
        return std::optional(found->second);
    }
    GError* raw = nullptr;
    // The last null ends the variadic list of attribute pairs.
    SecretPtr secret(secret_password_lookup_sync(session_schema(), nullptr, &raw, "service", service_.c_str(),
                                                 "user", user_.c_str(), nullptr));
    ErrorPtr error(raw);
    // Nothing can be stored where nothing can be reached: signed out.
    if (error && out_of_reach(error)) return std::optional<std::string>();
    if (error) return unexpected(describe(error));
    // No secret and no error means that no such item exists.
    if (!secret) return std::optional<std::string>();
    return std::optional<std::string>(secret.get());
  }

  Expected<SecretPlace, std::string> set_secret(std::string_view secret) override {
    // A string_view need not end in a null character, which the C call needs.
    std::string text(secret);
    GError* raw = nullptr;
    gboolean stored =
        secret_password_store_sync(session_schema(), SECRET_COLLECTION_DEFAULT, kSecretLabel, text.c_str(),
                                   nullptr, &raw, "service", service_.c_str(), "user", user_.c_str(), nullptr);
    ErrorPtr error(raw);
    // Taken only after the blocking store call, so other entries don't wait on the keychain.
    std::lock_guard guard(memory_->lock);
    if (stored) {
      // A copy left from an earlier save would otherwise hide the new secret, since secret() asks
      // memory first.
      memory_->secrets.erase(user_);
      return SecretPlace::Store;
    }
    if (!out_of_reach(error)) return unexpected(describe(error));
    memory_->secrets.insert_or_assign(user_, std::move(text));
    return SecretPlace::RunMemory;
  }

  Expected<Unit, std::string> remove() override {
    {
      // Memory goes first, so the copy is forgotten even when the keychain then reports an error.
      std::lock_guard guard(memory_->lock);
      memory_->secrets.erase(user_);
    }
    GError* raw = nullptr;
    // FALSE without an error means there was nothing to delete.
    secret_password_clear_sync(session_schema(), nullptr, &raw, "service", service_.c_str(), "user", user_.c_str(),
                               nullptr);
    ErrorPtr error(raw);
    // A service out of reach does not fail the removal, so signing out also works without a
    // keychain.
    if (error && !out_of_reach(error)) return unexpected(describe(error));
    return Unit{};
  }

 private:
  // Shared ownership keeps the memory alive for an entry that outlives its Keychain.
  std::shared_ptr<RunMemory> memory_;
  std::string service_;
  std::string user_;
};

class Keychain final : public CredentialStore {
 public:
  Expected<std::unique_ptr<CredentialEntry>, std::string> entry(std::string_view user) override {
    // D-Bus strings must be UTF-8, so other names are turned away before libsecret sees them.
    if (user.empty() || !ai::is_valid_utf8(user))
      return unexpected(std::string("The keychain takes only a non-empty UTF-8 user name."));
    return std::unique_ptr<CredentialEntry>(
        std::make_unique<KeychainEntry>(memory_, std::string(kApplicationId), std::string(user)));
  }

 private:
  std::shared_ptr<RunMemory> memory_ = std::make_shared<RunMemory>();
};

}  // namespace

std::unique_ptr<CredentialStore> make_system_keychain() { return std::make_unique<Keychain>(); }

}  // namespace ardel
