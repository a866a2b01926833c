// Lines read from a descriptor, across buffer fills, with the end and a failed read told apart.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipes/pipes.hpp"

namespace ardel::pipes {
namespace {

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

//! Every line a reader with a `buffer_size` buffer gives for `bytes`, written to a pipe.
std::vector<std::string> read_lines(const std::string& bytes, std::size_t buffer_size, bool& failed) {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(ends[1]);
  LineReader reader(ends[0], buffer_size);
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  failed = reader.failed();
  ::close(ends[0]);
  return lines;
}

TEST(LineReader, Cases) {
  const LinesCase cases[] = {
      {"lf_lines", "a\nb\n", {"a", "b"}},
      {"cr_before_lf_dropped", "a\r\nb\r\n", {"a", "b"}},
      {"last_line_without_lf", "a\nb", {"a", "b"}},
      {"lone_cr_kept", "a\r", {"a\r"}},
      {"blank_lines", "\n\nx\n", {"", "", "x"}},
      {"nothing", "", {}},
      {"line_longer_than_the_buffer", "abcdefgh\r\nij", {"abcdefgh", "ij"}},
  };
  for (const LinesCase& each : cases) {
    for (const std::size_t buffer_size : {std::size_t{3}, std::size_t{8192}}) {
      bool failed = true;
      EXPECT_EQ(read_lines(each.bytes, buffer_size, failed), each.lines) << each.name << " " << buffer_size;
      EXPECT_FALSE(failed) << each.name;
    }
  }
}

TEST(LineReader, AFailedReadEndsTheLinesAndIsTold) {
  LineReader reader(-1, 16);
  std::string line = "left over";
  EXPECT_FALSE(reader.next(line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace ardel::pipes
