// minisign's formats on libsodium: a public key is "Ed" + key id + Ed25519 key; a signature
// is "Ed" (over the bytes) or "ED" (over their BLAKE2b-512 hash) + key id + signature, then a
// trusted comment whose global signature covers the signature and the comment.

#include <sodium.h>

#include <cstring>

#include "update/update.hpp"

namespace ardel::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// 2 + 8 + 64 = 74 bytes; the key below has 2 + 8 + 32 = 42.
constexpr std::size_t kSignatureBytes = 2 + 8 + crypto_sign_BYTES;
constexpr std::size_t kKeyBytes = 2 + 8 + crypto_sign_PUBLICKEYBYTES;

bool sodium_ready() {
  // sodium_init answers 1 when it has already run, which counts as ready; the static keeps the
  // first result.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::string> decode_base64(std::string_view text) {
  // Decoded bytes never outnumber the base64 characters, so there is always enough room. Blanks
  // and line breaks are skipped; another stray character fails the whole text.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        " \r\n\t", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// The views point into text, which must outlive them. A final newline adds no empty line:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

Expected<PublicKey, std::string> decode_public_key(std::string_view configured) {
  const std::string_view bad = "The update key in this build is not a minisign public key.";
  // Two layers of base64: the configured text is the whole key file encoded once more, and the key
  // on its second line is base64 again.
  auto file = decode_base64(configured);
  if (!file) return unexpected(std::string(bad));
  auto lines = lines_of(*file);
  if (lines.size() < 2 || !lines[0].starts_with(kUntrusted)) return unexpected(std::string(bad));
  auto key_line = decode_base64(lines[1]);
  if (!key_line || key_line->size() != kKeyBytes || key_line->compare(0, 2, "Ed") != 0)
    return unexpected(std::string(bad));
  PublicKey key;
  std::memcpy(key.key_id.data(), key_line->data() + 2, key.key_id.size());
  // Bytes 0 and 1 are the algorithm, 2 to 9 the key id, 10 to 41 the key.
  std::memcpy(key.key.data(), key_line->data() + 10, key.key.size());
  return key;
}

// Answers the trusted comment, and only after both signatures hold; every other way out is a
// refusal.
Expected<std::string, std::string> verify_signature(const PublicKey& key, std::string_view data,
                                                    std::string_view signature) {
  auto refuse = [](std::string_view why) { return unexpected(std::string(why)); };
  if (!sodium_ready()) return refuse("The signature of the update couldn't be checked.");
  auto file = decode_base64(signature);
  if (!file) return refuse("The update's signature is not readable.");
  auto lines = lines_of(*file);
  if (lines.size() < 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return refuse("The update's signature is not readable.");
  auto sig = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  if (!sig || sig->size() != kSignatureBytes || !global || global->size() != crypto_sign_BYTES)
    return refuse("The update's signature is not readable.");

  std::string_view algorithm(sig->data(), 2);
  if (algorithm != "Ed" && algorithm != "ED") return refuse("The update's signature is not readable.");
  // Gives a clearer reason: a signature made with another key would fail below anyway.
  if (std::memcmp(sig->data() + 2, key.key_id.data(), key.key_id.size()) != 0)
    return refuse("The update was signed with another key.");

  std::string_view signature_bytes(sig->data() + 10, crypto_sign_BYTES);
  std::string digest;
  std::string_view message = data;
  if (algorithm == "ED") {
    // 64 bytes. message becomes a view of digest, so digest is declared outside this block.
    digest.resize(crypto_generichash_BYTES_MAX);
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), digest.size(), bytes(data), data.size(),
                       nullptr, 0);
    message = digest;
  }
  if (crypto_sign_verify_detached(bytes(signature_bytes), bytes(message), message.size(), key.key.data()) != 0)
    return refuse("The update's signature doesn't match the download.");

  std::string_view comment = lines[2].substr(kTrusted.size());
  // The global signature covers the 64 raw signature bytes followed by the comment without its
  // prefix: 84 bytes for a comment of 20. This ties the comment to this very signature.
  std::string signed_comment(signature_bytes);
  signed_comment += comment;
  if (crypto_sign_verify_detached(bytes(*global), bytes(signed_comment), signed_comment.size(), key.key.data()) !=
      0)
    return refuse("The update's signature comment was altered.");
  // Copied, since comment points into file, which ends with this function.
  return std::string(comment);
}

}  // namespace ardel::update
