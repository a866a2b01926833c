// The release archive's entry check over any bytes (tar, or tar in gzip): it accepts or
// refuses with a reason, never crashes.

#include "update/archive_check.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto refused = ardel::update::check_archive(ardel::fuzz::as_text(data, size)))
    ardel::fuzz::check(!refused->empty(), "a refusal says why");
  return 0;
}
