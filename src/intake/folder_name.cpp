// Turning a name the student typed into a folder name every desktop accepts.

#include <array>

#include "intake/intake.hpp"
#include "intake/text.hpp"

namespace ardel::intake {

namespace {

constexpr std::string_view kNoName = "Give the assignment folder a name.";

// Device names that Windows refuses as folder names.
constexpr std::array<std::string_view, 11> kDeviceNames{"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                                        "COM3", "COM4", "LPT1", "LPT2", "LPT3"};

bool is_forbidden_in_names(char32_t c) {
  switch (c) {
    case U'"':
    case U'*':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'\\':
    case U'|':
      return true;
    default:
      return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
  }
}

//! Forbidden characters become spaces, runs of white space one space, ends trimmed.
std::string sanitize_and_collapse(std::string_view proposed) {
  std::string out;
  bool pending_space = false;
  CharCursor cursor(proposed);
  while (!cursor.done()) {
    char32_t c = cursor.next();
    if (is_forbidden_in_names(c) || is_white_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    append_utf8(out, c);
  }
  return out;
}

bool is_device_name(std::string_view name) {
  const std::string lower = ascii_lower(name);
  for (std::string_view device : kDeviceNames)
    if (ascii_lower(device) == lower) return true;
  return false;
}

}  // namespace

Result<std::string> check_assignment_folder_name(std::string_view proposed) {
  std::string name = sanitize_and_collapse(proposed);
  const std::size_t first_kept = name.find_first_not_of('.');
  name.erase(0, first_kept == std::string::npos ? name.size() : first_kept);
  name = std::string(trim_white_space(name));
  // Cut first, so the cut can never leave a trailing dot or space behind.
  name = std::string(first_chars(name, kMaxFolderNameChars));
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty() || is_device_name(name)) return unexpected(std::string(kNoName));
  return name;
}

}  // namespace ardel::intake
