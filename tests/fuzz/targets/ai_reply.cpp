// The component reply reader: any line is read as a reply to a request or skipped.

#include "ai/component.hpp"
#include "fuzz_support.hpp"
#include "records/surrogates.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line = ardel::fuzz::as_text(data, size);
  ardel::ai::read_reply_line(line);
  const std::string replaced = ardel::with_lone_surrogates_replaced(line);
  ardel::fuzz::check(ardel::with_lone_surrogates_replaced(replaced) == replaced, "replacing is idempotent");
  return 0;
}
