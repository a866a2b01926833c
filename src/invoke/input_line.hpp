#pragma once
// One input line of the runner: {"cmd": NAME, "args": VALUE} or {"cmd": NAME, "bytes": BASE64}.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "records/expected.hpp"
#include "shell/bridge.hpp"

namespace ardel::invoke {

struct InputCall {
  std::string command;
  std::string body;  // the arguments as JSON text ("{}" when absent), or the raw bytes
  bool raw = false;
};

//! The call a line asks for, or a text saying why the line is unusable.
Expected<InputCall, std::string> read_input_line(std::string_view line);

//! A longer input line is refused, like a longer bridge body.
inline constexpr std::size_t kMaxLineBytes = shell::kMaxBodyBytes;
inline constexpr std::string_view kLineTooLongText = "input line is longer than 64 MiB";

//! The LF-terminated lines of a descriptor, each handed over as soon as it is complete (a
//! last line without an LF counts too). A line over kMaxLineBytes is read to its end and
//! dropped, never held whole.
class InputLines {
 public:
  enum class Next { Line, TooLong, End };
  explicit InputLines(int fd) : fd_(fd) {}
  Next next(std::string& line);

 private:
  bool fill();

  int fd_;
  std::array<char, 64 * 1024> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace ardel::invoke
