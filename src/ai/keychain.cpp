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

const SecretSchema* session_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "app.ardel.study.Credential";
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

class KeychainEntry final : public CredentialEntry {
 public:
  KeychainEntry(std::string service, std::string user) : service_(std::move(service)), user_(std::move(user)) {}

  Expected<std::optional<std::string>, std::string> secret() override {
    GError* raw = nullptr;
    SecretPtr secret(secret_password_lookup_sync(session_schema(), nullptr, &raw, "service", service_.c_str(),
                                                 "user", user_.c_str(), nullptr));
    ErrorPtr error(raw);
    if (error) return unexpected(describe(error));
    if (!secret) return std::optional<std::string>();
    return std::optional<std::string>(secret.get());
  }

  Expected<Unit, std::string> set_secret(std::string_view secret) override {
    std::string text(secret);
    GError* raw = nullptr;
    gboolean stored =
        secret_password_store_sync(session_schema(), SECRET_COLLECTION_DEFAULT, kSecretLabel, text.c_str(),
                                   nullptr, &raw, "service", service_.c_str(), "user", user_.c_str(), nullptr);
    ErrorPtr error(raw);
    if (!stored) return unexpected(describe(error));
    return Unit{};
  }

  Expected<Unit, std::string> remove() override {
    GError* raw = nullptr;
    // FALSE without an error means there was nothing to delete.
    secret_password_clear_sync(session_schema(), nullptr, &raw, "service", service_.c_str(), "user", user_.c_str(),
                               nullptr);
    ErrorPtr error(raw);
    if (error) return unexpected(describe(error));
    return Unit{};
  }

 private:
  std::string service_;
  std::string user_;
};

class Keychain final : public CredentialStore {
 public:
  Expected<std::unique_ptr<CredentialEntry>, std::string> entry(std::string_view user) override {
    if (user.empty() || !ai::is_valid_utf8(user))
      return unexpected(std::string("The keychain takes only a non-empty UTF-8 user name."));
    return std::unique_ptr<CredentialEntry>(
        std::make_unique<KeychainEntry>(std::string(kApplicationId), std::string(user)));
  }
};

}  // namespace

std::unique_ptr<CredentialStore> make_system_keychain() { return std::make_unique<Keychain>(); }

}  // namespace ardel
