#pragma once
// Reads LF-terminated lines from a descriptor (one CR before the LF dropped); a last line
// without an LF counts too. Shared by the AI link's reply reader and the AI component.

#include <cstddef>
#include <memory>
#include <string>

namespace ardel::records {

class LineReader {
 public:
  LineReader(int fd, std::size_t buffer_size);
  //! The next line; false once the input has ended, or a read has failed, with no part
  //! of a line left to give.
  bool next(std::string& line);
  //! Whether a read has failed (the end of the input is no failure).
  bool failed() const { return failed_; }

 private:
  bool fill();

  int fd_;
  std::size_t buffer_size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

}  // namespace ardel::records
