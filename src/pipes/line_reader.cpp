/*
 * Cuts a descriptor's bytes into lines through one fixed buffer: next() consumes the unread span
 * from start_ to end_, and fill() overwrites it only once it is empty.
 */
#include "pipes/pipes.hpp"

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace ardel::pipes {

LineReader::LineReader(int fd, std::size_t buffer_size)
    : fd_(fd), buffer_size_(buffer_size), buffer_(std::make_unique<char[]>(buffer_size)) {}

bool LineReader::next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (start_ == end_ && !fill()) return any;
    any = true;
    std::string_view available(buffer_.get() + start_, end_ - start_);
    const std::size_t lf = available.find('\n');
    if (lf == std::string_view::npos) {
      // A line may span several reads, so its length is not bound by buffer_size_.
      line.append(available);
      start_ = end_;
      continue;
    }
    line.append(available.substr(0, lf));
    start_ += lf + 1;
    // Tested on the assembled line, so a CR that ended the previous read is dropped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
}

bool LineReader::fill() {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.get(), buffer_size_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    if (n <= 0) return false;
    start_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }
}

}  // namespace ardel::pipes
