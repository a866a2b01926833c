// ardel-pdf-text: the text of one PDF, read with poppler in a process of its own, so that a
// document that makes poppler crash, run long or grow huge never takes the program with it.
//
//   ardel-pdf-text MEMORY_BYTES CPU_SECONDS [TEXT_CHARS] < file.pdf
//
// It limits its own address space and processor time first, then maps the PDF on standard
// input (a file; poppler reads only the parts it needs) and writes the pages' text to
// standard output as UTF-8, pages joined by line feeds, each page flushed as it is done. It
// stops after the page at which the text is sure to pass TEXT_CHARS characters (the
// reader's cut when not given; a peek asks for its first page of text). Exit status: 0 with the text; 3 with the
// reason the document cannot be read (damaged, protected); anything else is a failure without words.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include "files/files.hpp"

namespace {

constexpr int kUnreadable = 3;
constexpr int kUsage = 2;
constexpr int kFailed = 4;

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

// The PDF's bytes: standard input mapped when it is a file, else read whole.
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

bool write_out(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

// Counts what the reader's cut depends on, in a way that never counts more than the reader
// would: characters that are surely not white space, and ASCII letters and digits.
class TextMeasure {
 public:
  void add(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
      const auto lead = static_cast<unsigned char>(utf8[at]);
      if (lead < 0x80) {
        ++at;
        if (lead > ' ' && lead != 0x7F) ++visible_;
        if ((lead >= '0' && lead <= '9') || ((lead | 0x20) >= 'a' && (lead | 0x20) <= 'z')) ++ascii_alphanumeric_;
        continue;
      }
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length == 1 || at + length > utf8.size()) {
        ++at;  // not a whole character: counted as nothing
        continue;
      }
      char32_t code = lead & (0xFF >> (length + 1));
      for (std::size_t next = 1; next < length; ++next)
        code = (code << 6) | (static_cast<unsigned char>(utf8[at + next]) & 0x3F);
      at += length;
      if (!white_space(code)) ++visible_;
    }
  }
  // The reader's text would be cut at `cut` characters and would not count as a scan,
  // whatever follows.
  bool past_cut(std::size_t cut) const { return visible_ > cut && ascii_alphanumeric_ >= ardel::kMinPdfTextChars; }

 private:
  // White space beyond ASCII (the Unicode White_Space property).
  static bool white_space(char32_t code) {
    return code == 0x85 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
           code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
  }

  std::size_t visible_ = 0;
  std::size_t ascii_alphanumeric_ = 0;
};

int extract(std::string_view bytes, std::size_t cut) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    return write_out("the file is too large") ? kUnreadable : kFailed;
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document) return write_out("the file is damaged or not a PDF") ? kUnreadable : kFailed;
  if (document->is_locked()) return write_out("the file is protected by a password") ? kUnreadable : kFailed;
  TextMeasure measure;
  const int pages = document->pages();
  for (int index = 0; index < pages && !measure.past_cut(cut); ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    const poppler::byte_array utf8 =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    const std::string_view text(utf8.data(), utf8.size());
    if (index > 0 && !write_out("\n")) return kFailed;
    if (!write_out(text)) return kFailed;
    measure.add(text);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: ardel-pdf-text MEMORY_BYTES CPU_SECONDS [TEXT_CHARS] < file.pdf\n");
    return kUsage;
  }
  const unsigned long long memory = std::strtoull(argv[1], nullptr, 10);
  const unsigned long long seconds = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long cut = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : ardel::kMaxDocumentTextChars;
  if (memory == 0 || seconds == 0 || cut == 0 || cut > ardel::kMaxDocumentTextChars || !limit(RLIMIT_AS, memory) ||
      !limit(RLIMIT_CPU, seconds) || !limit(RLIMIT_CORE, 0))
    return kUsage;
  Input input;
  if (!input.load()) return kFailed;
  try {
    return extract(input.bytes(), static_cast<std::size_t>(cut));
  } catch (...) {
    return kFailed;  // out of memory, or poppler's own trouble: no text
  }
}
