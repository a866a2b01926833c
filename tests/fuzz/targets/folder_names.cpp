// Folder-name and path functions: the input is split at its first NUL into two texts.

#include "fuzz_support.hpp"
#include "intake/intake.hpp"

// Feeds arbitrary bytes to the folder-name and path functions, aborting when an accepted name, a
// last component or the within test breaks its property, while calls whose results are dropped are
// run just to show that they return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ardel::intake;
  const std::string_view input = ardel::fuzz::as_text(data, size);
  const std::size_t split = input.find('\0');
  const std::string_view first = input.substr(0, split);
  // "a\0b" gives "a" and "b". Without a NUL, first is the whole input and second is empty; further
  // NULs stay in second.
  const std::string_view second = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  if (auto name = check_assignment_folder_name(first)) {
    ardel::fuzz::check(!name->empty(), "a folder name is never empty");
    ardel::fuzz::check(name->find('/') == std::string::npos, "a folder name holds no slash");
    ardel::fuzz::check(name->find('\0') == std::string::npos, "a folder name holds no NUL");
    ardel::fuzz::check(*name != "." && *name != "..", "a folder name is no dot entry");
    ardel::fuzz::check(name->back() != '.' && name->back() != ' ', "no trailing dot or blank");
    ardel::fuzz::check(name->front() != ' ', "no leading blank");
  }
  course_code_from_folder(first);
  if (auto last = last_component(first))
    ardel::fuzz::check(lossy_utf8(*last) == *last, "the last component is UTF-8");
  const bool within = lies_within(first, second);
  // Equal empty paths are exempt: no answer is required for them.
  if (!first.empty() && first == second) ardel::fuzz::check(within, "a folder lies within itself");
  lossy_utf8(first);
  extension_of(first);
  file_kind_for_ext(extension_of(first));
  return 0;
}
