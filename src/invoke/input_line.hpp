#pragma once
// One input line of the runner: {"cmd": NAME, "args": VALUE} or {"cmd": NAME, "bytes": BASE64}.

#include <string>
#include <string_view>

#include "records/expected.hpp"

namespace ardel::invoke {

struct InputCall {
  std::string command;
  std::string body;  // the arguments as JSON text ("{}" when absent), or the raw bytes
  bool raw = false;
};

//! The call a line asks for, or a text saying why the line is unusable.
Expected<InputCall, std::string> read_input_line(std::string_view line);

}  // namespace ardel::invoke
