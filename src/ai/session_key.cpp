/*
 * Reads, saves and deletes a secret in the system keychain. Each call asks the store for an entry,
 * then runs one operation on it, and failures come back as text in the Expected.
 */
#include "ai/ai.hpp"

namespace ardel {

Expected<std::optional<std::string>, std::string> read_session_key(CredentialStore& store) {
  // Reading uses the fixed kSessionUser, while saving and deleting use the user the caller names.
  auto entry = store.entry(kSessionUser);
  if (!entry) return unexpected(std::move(entry.error()));
  auto secret = (*entry)->secret();
  if (!secret) return unexpected("Couldn't read the key from the system keychain: " + secret.error());
  return std::move(*secret);
}

Expected<SecretPlace, std::string> save_session_key(CredentialStore& store, std::string_view user,
                                                    std::string_view token) {
  auto entry = store.entry(user);
  if (!entry) return unexpected(std::move(entry.error()));
  auto saved = (*entry)->set_secret(token);
  if (!saved) return unexpected("Couldn't save the key to the system keychain: " + saved.error());
  return *saved;
}

Expected<Unit, std::string> delete_session_key(CredentialStore& store, std::string_view user) {
  auto entry = store.entry(user);
  if (!entry) return unexpected(std::move(entry.error()));
  return (*entry)->remove();
}

}  // namespace ardel
