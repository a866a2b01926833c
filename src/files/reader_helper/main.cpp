// ardel-read-text: the text of one PDF or DOCX file, read in a process of its own, so that a
// document that makes its reader crash, run long or grow huge never takes the program with it.
//
//   ardel-read-text pdf|docx MEMORY_BYTES CPU_SECONDS [TEXT_CHARS] < file
//
// It limits its own address space and processor time first, then maps the file on standard
// input and writes its text to standard output as UTF-8: a PDF's pages (poppler reads only
// the parts it needs) joined by line feeds, each page flushed as it is done, stopping after
// the page at which the text is sure to pass TEXT_CHARS characters (the reader's cut when
// not given; a peek asks for its first page of text); a DOCX's normalised text, once read.
// Exit status: 0 with the text; 5 with a DOCX's text that was cut (at the longest text kept,
// or where the Word reader's budget ran out); 3 with
// the reason the document cannot be read (damaged, protected); anything else is a failure
// without words.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/files.hpp"
#include "files/reader_helper/helper.hpp"

namespace {

using namespace ardel::reader_helper;

bool limit(int resource, rlim_t value) {
  const rlimit bound{value, value};
  return ::setrlimit(resource, &bound) == 0;
}

// The whole of standard input, at most one byte over the reader's file limit.
bool read_input(std::string& bytes) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > ardel::kMaxDocumentFileBytes) return false;
  }
}

// The file's bytes: standard input mapped when it is a file, else read whole.
class Input {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input() {
    if (mapped_ != nullptr) ::munmap(mapped_, size_);
  }

  bool load() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) return false;
    if (!S_ISREG(info.st_mode) || info.st_size == 0) {
      if (!read_input(read_)) return false;
      view_ = read_;
      return true;
    }
    size_ = static_cast<std::size_t>(info.st_size);
    if (size_ > ardel::kMaxDocumentFileBytes) return false;
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
    if (mapped == MAP_FAILED) return false;
    mapped_ = mapped;
    view_ = std::string_view(static_cast<const char*>(mapped), size_);
    return true;
  }
  std::string_view bytes() const { return view_; }

 private:
  void* mapped_ = nullptr;
  std::size_t size_ = 0;
  std::string read_;
  std::string_view view_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view kind = argc > 1 ? argv[1] : "";
  if ((argc != 4 && argc != 5) || (kind != "pdf" && kind != "docx")) {
    std::fprintf(stderr, "usage: ardel-read-text pdf|docx MEMORY_BYTES CPU_SECONDS [TEXT_CHARS] < file\n");
    return kUsage;
  }
  const unsigned long long memory = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long seconds = std::strtoull(argv[3], nullptr, 10);
  const unsigned long long cut = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : ardel::kMaxDocumentTextChars;
  if (memory == 0 || seconds == 0 || cut == 0 || cut > ardel::kMaxDocumentTextChars || !limit(RLIMIT_AS, memory) ||
      !limit(RLIMIT_CPU, seconds) || !limit(RLIMIT_CORE, 0))
    return kUsage;
  Input input;
  if (!input.load()) return kFailed;
  try {
    if (kind == "docx") return read_docx(input.bytes());
    return read_pdf(input.bytes(), static_cast<std::size_t>(cut));
  } catch (...) {
    return kFailed;  // out of memory, or the reader's own trouble: no text
  }
}
