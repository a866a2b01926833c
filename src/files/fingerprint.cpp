// content_fingerprint: SipHash-1-3 with a zero key over the texts, each closed by 0xFF.
// Fingerprints are stored and compared later, so this must give the same digits forever.

#include <array>
#include <bit>
#include <cstdint>

#include "files/files.hpp"

namespace ardel {
namespace {

class SipHash13 {
 public:
  void update(std::string_view bytes) {
    for (const char byte : bytes) push(static_cast<std::uint8_t>(byte));
  }
  void push(std::uint8_t byte) {
    tail_ |= std::uint64_t{byte} << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
  std::uint64_t finish() {
    compress(tail_ | (length_ << 56));
    v_[2] ^= 0xFF;
    for (int i = 0; i < 3; ++i) round();
    return v_[0] ^ v_[1] ^ v_[2] ^ v_[3];
  }

 private:
  void compress(std::uint64_t block) {
    v_[3] ^= block;
    round();
    v_[0] ^= block;
  }
  void round() {
    auto& [v0, v1, v2, v3] = v_;
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  // The initial state for the key (0, 0): the constants "somepseudorandomlygeneratedbytes".
  std::array<std::uint64_t, 4> v_{0x736f6d6570736575, 0x646f72616e646f6d, 0x6c7967656e657261, 0x7465646279746573};
  std::uint64_t tail_ = 0;
  std::uint64_t length_ = 0;
};

template <class Text>
std::string fingerprint_of(std::span<const Text> texts) {
  SipHash13 hash;
  for (const auto& text : texts) {
    hash.update(text);
    hash.push(0xFF);
  }
  std::uint64_t value = hash.finish();
  std::string digits(16, '0');
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, value >>= 4) *it = "0123456789abcdef"[value & 0xF];
  return digits;
}

}  // namespace

std::string content_fingerprint(std::span<const std::string> texts) { return fingerprint_of(texts); }
std::string content_fingerprint(std::span<const std::string_view> texts) { return fingerprint_of(texts); }

}  // namespace ardel
