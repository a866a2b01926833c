/*
 * Turns a ReadingHelper's limits into the argument strings the helper parses, and starts it as a
 * child process on a given descriptor. A document held in memory is first written to an anonymous
 * file, which the helper can map like one on disk. The default program is looked for beside the
 * running one.
 */
#include "files/reading_helper.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace ardel::files {
namespace {

constexpr std::string_view kHelperName = "ardel-read-text";

// Rounded up, plus one: 1500 ms gives 2, then "3". The processor limit so stays above the
// elapsed-time limit, and a limit of zero still gives 1, as the helper refuses 0.
std::string whole_seconds_after(std::chrono::milliseconds limit) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(limit).count() + 1);
}

std::filesystem::path helper_beside_program() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(".") : self.parent_path()) / kHelperName;
}

}  // namespace

Expected<ChildRun, std::string> run_reading_helper(std::string_view kind, int input, const ReadingHelper& helper,
                                                   std::size_t output_limit) {
  // The helper exits with its usage status on a character count of 0 or above the maximum, hence
  // the clamp.
  return run_child(helper.program,
                   {std::string(kind), std::to_string(helper.memory_bytes), whole_seconds_after(helper.time_limit),
                    std::to_string(std::clamp<std::size_t>(helper.text_chars, 1, kMaxDocumentTextChars))},
                   input, output_limit, helper.time_limit);
}

Expected<FileDescriptor, std::string> memory_file(std::string_view bytes) {
  FileDescriptor memory(::memfd_create("ardel-document", MFD_CLOEXEC));
  if (!memory.valid()) return unexpected(system_error_text(errno));
  for (std::string_view rest = bytes; !rest.empty();) {
    const ssize_t wrote = ::write(memory.get(), rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return unexpected(system_error_text(errno));
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  // Writing left the offset at the end, where a read would find nothing.
  if (::lseek(memory.get(), 0, SEEK_SET) != 0) return unexpected(system_error_text(errno));
  return memory;
}

}  // namespace ardel::files

namespace ardel {

ReadingHelper default_reading_helper() {
  static const std::filesystem::path program = files::helper_beside_program();
  return ReadingHelper{program};
}

}  // namespace ardel
