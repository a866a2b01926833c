#pragma once
// What the reading helper's two readers share: their exit statuses and their writing to
// standard output.

#include <cstdio>
#include <string_view>

namespace ardel::reader_helper {

// The text, whole (or, for a PDF, up to the page that passes the characters wanted).
constexpr int kRead = 0;
constexpr int kUsage = 2;
// The reason the document cannot be read, in words.
constexpr int kUnreadable = 3;
// A failure without words: out of memory, or the reader's own trouble.
constexpr int kFailed = 4;
// A DOCX's text that was cut: at the longest text kept, or where the Word reader's budget
// ran out.
constexpr int kCut = 5;

inline bool write_out(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

// A PDF's text, pages written as they are read, stopping after the page at which it surely
// passes `cut` characters.
int read_pdf(std::string_view bytes, std::size_t cut);

// A DOCX's text, written whole once read.
int read_docx(std::string_view bytes);

}  // namespace ardel::reader_helper
