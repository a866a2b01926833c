// minisign key and signature decoding. The first byte picks what the rest is: the configured
// key text, or a signature's text over fixed data under a fixed key, either as sent (base64)
// or as the file inside it (wrapped in base64 here, so the fuzzer reaches the lines). A
// signature that checks out was made by the fixed key over the fixed data.

#include <sodium.h>

#include <array>
#include <cstring>
#include <string>

#include "fuzz_support.hpp"
#include "update/update.hpp"

namespace {

using namespace ardel;

// The data the seed corpus's signatures cover.
constexpr std::string_view kSignedData = "ardel release archive\n";

std::string base64(std::string_view bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// The key pair the seed corpus was signed with: Ed25519 from 32 bytes of 0x2a, key id 1..8.
const update::PublicKey& fixed_key() {
  static const update::PublicKey key = [] {
    if (sodium_init() < 0) std::abort();
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    seed.fill(0x2a);
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    update::PublicKey made;
    crypto_sign_seed_keypair(made.key.data(), secret.data(), seed.data());
    for (unsigned char i = 0; i < made.key_id.size(); ++i) made.key_id[i] = static_cast<unsigned char>(i + 1);
    return made;
  }();
  return key;
}

void verify(std::string_view signature) {
  auto checked = update::verify_signature(fixed_key(), kSignedData, signature);
  if (!checked) fuzz::check(!checked.error().empty(), "a refusal says why");
}

void decode_key(std::string_view configured) {
  auto key = update::decode_public_key(configured);
  if (!key) fuzz::check(!key.error().empty(), "a refusal says why");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      decode_key(text);
      break;
    case 1:
      decode_key(base64(text));
      break;
    case 2:
      verify(text);
      break;
    default:
      verify(base64(text));
      break;
  }
  return 0;
}
