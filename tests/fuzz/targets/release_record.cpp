// The update service's release record against a running version the first byte picks. Any
// answer reads as an offer, nothing newer, or a failure text; an offer is newer than the
// running version and names its download and signature.

#include "fuzz_support.hpp"
#include "update/update.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ardel;
  static constexpr std::string_view kRunning[] = {"0.9.0", "1.2.3-beta.1", "v2.0.0+build.7", "not a version"};
  if (size == 0) return 0;
  const std::string_view running = kRunning[data[0] % std::size(kRunning)];
  auto read = update::read_release(fuzz::as_text(data + 1, size - 1), running);
  if (!read) {
    fuzz::check(!read.error().empty(), "a failure says why");
    return 0;
  }
  if (!*read) return 0;
  const update::Release& release = **read;
  auto offered = update::parse_version(release.version);
  auto current = update::parse_version(running);
  fuzz::check(offered && current, "an offer's version and the running one parse");
  fuzz::check(update::compare_versions(*offered, *current) > 0, "an offer is newer");
  fuzz::check(update::compare_versions(*current, *offered) < 0, "precedence is antisymmetric");
  fuzz::check(release.current_version == running, "the running version is kept");
  (void)update::endpoint_url(release.url, release.version);
  return 0;
}
