// Plain-text decoding and normalisation: any bytes, whole or cut, give UTF-8 text of the
// normal shape, never a crash.

#include "files/files.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = ardel::fuzz::as_text(data, size);
  for (const auto ending : {ardel::TextEnding::Whole, ardel::TextEnding::Cut}) {
    const std::string text = ardel::decode_text_bytes(bytes, ending);
    // Valid UTF-8 is kept as it is, so decoded text decodes to itself.
    ardel::fuzz::check(ardel::decode_text_bytes(text) == text, "decoded text is valid UTF-8");
    const ardel::DocumentText normal = ardel::normalize_document_text(text);
    ardel::fuzz::check(normal.text.find('\r') == std::string::npos, "no carriage return is left");
  }
  return 0;
}
