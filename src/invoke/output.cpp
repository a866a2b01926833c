#include "invoke/output.hpp"

#include <cstdio>

#include "invoke/base64.hpp"
#include "records/records.hpp"

namespace ardel::invoke {

namespace {

std::string seq_prefix(std::size_t seq) { return "{\"seq\":" + std::to_string(seq) + ","; }

}  // namespace

void Output::line(std::string_view text) { line({text}); }

void Output::line(std::initializer_list<std::string_view> parts) {
  std::lock_guard lock(write_mutex_);
  // stdout is the caller's pipe: when a write fails there is no one left to tell.
  for (const std::string_view part : parts) static_cast<void>(std::fwrite(part.data(), 1, part.size(), stdout));
  std::fputc('\n', stdout);
  static_cast<void>(std::fflush(stdout));
}

void Output::expect_answer() {
  std::lock_guard lock(count_mutex_);
  ++waiting_;
}

void Output::answer(std::size_t seq, const shell::Answer& answer) {
  print_answer(seq, answer);
  std::lock_guard lock(count_mutex_);
  --waiting_;
  answered_.notify_all();
}

void Output::print_answer(std::size_t seq, const shell::Answer& answer) {
  // A long answer (a large board's view) is written as it is, never copied into its line.
  const std::string prefix = seq_prefix(seq);
  switch (answer.kind) {
    case shell::Answer::Kind::Json:
      line({prefix, "\"ok\":", answer.body, "}"});
      return;
    case shell::Answer::Kind::Error:
      line({prefix, "\"err\":", answer.body, "}"});
      return;
    case shell::Answer::Kind::Bytes:
      line({prefix, "\"bytes\":\"", base64_encode(answer.body), "\"}"});
      return;
  }
  line(error_line(seq, "unknown answer kind"));
}

void Output::wait_for_answers() {
  std::unique_lock lock(count_mutex_);
  answered_.wait(lock, [this] { return waiting_ == 0; });
}

std::string error_line(std::size_t seq, std::string_view text) {
  return seq_prefix(seq) + "\"err\":" + to_json_text(Json(std::string(text))) + "}";
}

}  // namespace ardel::invoke
