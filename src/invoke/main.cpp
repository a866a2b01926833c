// ardel-invoke: the real setup step and dispatcher without a window. Reads one JSON call
// per line on standard input, dispatches each as soon as it is read, and prints every
// answer, event and shell effect as one JSON line.

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "invoke/input_line.hpp"
#include "invoke/output.hpp"
#include "invoke/printing_host.hpp"
#include "invoke/runner_options.hpp"
#include "lib/lib.hpp"

namespace ardel::invoke {
namespace {

constexpr int kUsageStatus = 2;
constexpr int kStartupFailureStatus = 101;

void dispatch_line(Application& app, Output& output, std::size_t seq, std::string_view line) {
  auto input = read_input_line(line);
  if (!input) {
    output.line(error_line(seq, input.error()));
    return;
  }
  output.expect_answer();
  shell::Invocation call{
      std::move(input->command), std::move(input->body), input->raw,
      shell::Responder([&output, seq](const shell::Answer& answer) { output.answer(seq, answer); })};
  if (!app.invoke_dispatch(call)) {
    call.responder.respond(shell::Answer::error(text_error_to_ipc("Command " + call.command + " not found")));
  }
}

int run(int argc, char** argv) {
  auto options = parse_runner_options({argv + 1, static_cast<std::size_t>(argc - 1)});
  if (!options) {
    std::cerr << "ardel-invoke: " << options.error() << '\n' << kRunnerUsage << '\n';
    return kUsageStatus;
  }
  Output output;
  PrintingHost host(output);
  Application app(app_options(*options));
  auto setup = app.setup_hook(host);
  if (!setup) {
    std::cerr << "Failed to setup app: error encountered during setup hook: " << setup.error() << std::endl;
    return kStartupFailureStatus;
  }

  InputLines input(STDIN_FILENO);
  std::string line;
  for (std::size_t seq = 0;; ++seq) {
    const InputLines::Next next = input.next(line);
    if (next == InputLines::Next::End) break;
    if (next == InputLines::Next::TooLong) {
      output.line(error_line(seq, std::string(kLineTooLongText)));
      continue;
    }
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    dispatch_line(app, output, seq, line);
  }
  output.wait_for_answers();
  return 0;
}

}  // namespace
}  // namespace ardel::invoke

int main(int argc, char** argv) { return ardel::invoke::run(argc, argv); }
