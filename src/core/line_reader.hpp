#pragma once
// Reads LF-terminated lines from a descriptor (one CR before the LF dropped); a last line
// without an LF counts too.

#include <string>

namespace ardel::core {

class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  //! The next line; false at the end of the input or on a read error.
  bool next(std::string& line);

 private:
  bool fill();

  int fd_;
  char buffer_[65536];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace ardel::core
