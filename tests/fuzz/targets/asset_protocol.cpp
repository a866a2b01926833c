// Asset addresses and byte ranges: the first eight bytes are a file size, the rest is
// both a Range header and an address path.

#include <cstring>

#include "fuzz_support.hpp"
#include "shell/asset_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ardel::shell;
  std::uint64_t file_size = 0;
  if (size >= sizeof file_size) {
    std::memcpy(&file_size, data, sizeof file_size);
    data += sizeof file_size;
    size -= sizeof file_size;
  }
  file_size %= (std::uint64_t{1} << 48) + 1;
  const std::string_view text = ardel::fuzz::as_text(data, size);

  const RangePlan plan = plan_range(text, file_size);
  if (plan.kind == RangePlan::Kind::Part) {
    ardel::fuzz::check(plan.length > 0, "a part is not empty");
    ardel::fuzz::check(plan.first < file_size && plan.length <= file_size - plan.first, "a part lies in the file");
  }
  range_headers(plan, file_size);
  range_status(plan);
  plan_range(std::nullopt, file_size);

  if (auto path = asset_file_path(text)) {
    ardel::fuzz::check(path->is_absolute(), "an asset path is absolute");
    for (const auto& part : *path) ardel::fuzz::check(part != "." && part != "..", "no dot components");
  }
  return 0;
}
