// The DOCX reader over memory: any bytes give text or a failure text, never a crash.

#include "files/docx/reader.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ardel::docx_text_from_bytes(ardel::fuzz::as_text(data, size));
  return 0;
}
