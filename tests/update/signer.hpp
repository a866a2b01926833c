/*
 * Makes a fresh Ed25519 key pair with a random key id for each object and produces the public key
 * and signatures as text a verifier can read. The binary parts are joined, encoded as one base64
 * line, placed among comment lines, and the whole text is encoded again. Two Signer objects
 * therefore act as two unrelated publishers.
 */
#pragma once
// A throwaway minisign key pair for tests, writing keys and signatures in minisign's formats.

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace ardel::testing {

inline std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

class Signer {
 public:
  // Pure signs the data itself, Prehashed signs its 64-byte BLAKE2b hash.
  enum class Mode { Pure, Prehashed };

  Signer() {
    // A repeated call returns 1 and is fine; a negative result alone means failure.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(public_key_.data(), secret_key_.data());
    randombytes_buf(key_id_.data(), key_id_.size());
  }

  // The updater's configured form: base64 of the two-line public-key file.
  std::string configured_key() const {
    // Two letters, 8 bytes of key id and 32 of key make 42 bytes, or 56 base64 characters.
    std::string line = "Ed" + bytes(key_id_) + bytes(public_key_);
    return base64("untrusted comment: minisign public key\n" + base64(line) + "\n");
  }

  // The release record's form: base64 of the four-line signature file.
  std::string sign(std::string_view data, Mode mode = Mode::Prehashed,
                   std::string_view trusted_comment = "timestamp:1 file:ardel.tar.gz") const {
    std::string message(data);
    if (mode == Mode::Prehashed) {
      message.assign(crypto_generichash_BYTES_MAX, '\0');
      crypto_generichash(reinterpret_cast<unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    }
    std::string signature = detached(message);
    // The second signature covers the first one followed by the trusted comment, without its
    // "trusted comment: " label. Changing the comment breaks this signature and leaves the one
    // over the data intact.
    std::string global = detached(signature + std::string(trusted_comment));
    // The two letters tell the verifier which mode was used: "ED" for the hash, "Ed" for the data
    // itself.
    std::string line = std::string(mode == Mode::Prehashed ? "ED" : "Ed") + bytes(key_id_) + signature;
    return base64("untrusted comment: signature\n" + base64(line) +
                  "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64(global) + "\n");
  }

 private:
  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& array) {
    return {reinterpret_cast<const char*>(array.data()), N};
  }
  // An Ed25519 signature has a fixed length of 64 bytes, so the length output is not asked for.
  std::string detached(std::string_view message) const {
    std::string out(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(out.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         secret_key_.data());
    return out;
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key_{};
  std::array<unsigned char, 8> key_id_{};
};

}  // namespace ardel::testing
