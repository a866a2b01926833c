/*
 * Serves the front end's files from a table of brotli-compressed entries. A request path is turned
 * into a few candidate keys, the first key present in the table is decompressed, and the content
 * type is derived from key and bytes. A path that matches nothing gets the start document.
 */
#include <algorithm>
#include <array>

#include <brotli/decode.h>

#include "shell/shell.hpp"

namespace ardel::shell {
namespace {

constexpr std::string_view kDocumentKey = "/index.html";

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The whole input is offered at once, and output is collected through one reused buffer. The input
// pointer and count carry over between passes, while the output pair is reset each time; 150 KiB
// of output needs at least three passes.
std::optional<std::string> decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;
  std::string out;
  std::array<std::uint8_t, 64 * 1024> buffer{};
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    const auto result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    // Bytes left over after the end of the brotli stream make the entry invalid.
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 ? std::optional(out) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or a stream cut short
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-escapes decoded; a "%" not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%2F" becomes a slash, while "100%" and "%2G" pass through unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::vector<std::string> script_hashes)
    : entries_(entries), script_hashes_(std::move(script_hashes)) {}

const AssetEntry* AssetTable::find(std::string_view key) const {
  // The binary search relies on the entries being sorted by key in ascending byte order; in an
  // unsorted table existing keys could be missed.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const AssetEntry& entry, std::string_view k) { return entry.key < k; });
  return (it != entries_.end() && it->key == key) ? &*it : nullptr;
}

std::optional<std::string> AssetTable::lookup(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  return decompress(entry->compressed);
}

std::optional<Asset> AssetTable::resolve(std::string_view request_path) const {
  // Takes off one slash, so "/" becomes empty and then the start document, and "/settings/" is
  // looked up like "/settings".
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  std::string path = percent_decoded(request_path);
  if (path.empty()) path = kDocumentKey;

  // The order is the precedence. "/settings" tries "/settings", "/settings.html" and
  // "/settings/index.html" before it falls back to "/index.html".
  const std::array candidates{path, path + ".html", path + "/index.html", std::string(kDocumentKey)};
  for (const auto& key : candidates) {
    if (find(key) == nullptr) continue;
    auto bytes = lookup(key);
    // A key that exists but does not decompress ends the search, so damaged data is not covered up
    // by the start document.
    if (!bytes) return std::nullopt;
    // Braced initializers run from left to right, so the content type is computed before the bytes
    // are moved away.
    Asset asset{key, content_type_for(key, *bytes), std::move(*bytes), false};
    asset.document = asset.content_type == "text/html";
    return asset;
  }
  return std::nullopt;
}

}  // namespace ardel::shell
