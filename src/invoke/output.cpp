#include "invoke/output.hpp"

#include <cstdio>

#include "invoke/base64.hpp"
#include "records/records.hpp"

namespace ardel::invoke {

namespace {

std::string seq_prefix(std::size_t seq) { return "{\"seq\":" + std::to_string(seq) + ","; }

}  // namespace

void Output::line(std::string_view text) {
  std::lock_guard lock(write_mutex_);
  // stdout is the caller's pipe: when a write fails there is no one left to tell.
  static_cast<void>(std::fwrite(text.data(), 1, text.size(), stdout));
  std::fputc('\n', stdout);
  static_cast<void>(std::fflush(stdout));
}

void Output::expect_answer() {
  std::lock_guard lock(count_mutex_);
  ++waiting_;
}

void Output::answer(std::size_t seq, const shell::Answer& answer) {
  line(answer_line(seq, answer));
  std::lock_guard lock(count_mutex_);
  --waiting_;
  answered_.notify_all();
}

void Output::wait_for_answers() {
  std::unique_lock lock(count_mutex_);
  answered_.wait(lock, [this] { return waiting_ == 0; });
}

std::string answer_line(std::size_t seq, const shell::Answer& answer) {
  switch (answer.kind) {
    case shell::Answer::Kind::Json:
      return seq_prefix(seq) + "\"ok\":" + answer.body + "}";
    case shell::Answer::Kind::Error:
      return seq_prefix(seq) + "\"err\":" + answer.body + "}";
    case shell::Answer::Kind::Bytes:
      return seq_prefix(seq) + "\"bytes\":\"" + base64_encode(answer.body) + "\"}";
  }
  return error_line(seq, "unknown answer kind");
}

std::string error_line(std::size_t seq, std::string_view text) {
  return seq_prefix(seq) + "\"err\":" + to_json_text(Json(std::string(text))) + "}";
}

}  // namespace ardel::invoke
