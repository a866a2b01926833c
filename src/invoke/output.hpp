#pragma once
// The runner's standard output: whole JSON lines from any thread, and the count of calls
// still waiting for their answer.

#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/bridge.hpp"

namespace ardel::invoke {

class Output {
 public:
  //! Writes one line and flushes it. Any thread.
  void line(std::string_view text);
  //! Writes the parts one after another as one line, without joining them first. Any thread.
  void line(std::initializer_list<std::string_view> parts);

  //! Counts a call whose answer is still to come.
  void expect_answer();
  //! Prints the answer to input line `seq` as {"seq":N,"ok":..}, {"seq":N,"err":..} or
  //! {"seq":N,"bytes":BASE64}, and counts it as answered. Any thread.
  void answer(std::size_t seq, const shell::Answer& answer);
  //! Waits until every expected answer has been printed.
  void wait_for_answers();

 private:
  void print_answer(std::size_t seq, const shell::Answer& answer);

  std::mutex write_mutex_;
  std::mutex count_mutex_;
  std::condition_variable answered_;
  std::size_t waiting_ = 0;
};

//! {"seq":N,"err":TEXT} for a line the runner could not read or a name not in the table.
std::string error_line(std::size_t seq, std::string_view text);

}  // namespace ardel::invoke
