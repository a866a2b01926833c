#include "work/read_memo.hpp"

#include <sys/stat.h>

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "work/work.hpp"

namespace ardel::work {
namespace {

// Later than the coarsest file time stamps (two seconds), with a second to spare.
constexpr std::int64_t kSettledNs = 3'000'000'000;
// A bound on what is remembered: past it, everything is forgotten and read again.
constexpr std::size_t kMaxRemembered = 50'000;

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

struct Remembered {
  FileStamp stamp;
  TextFacts facts;
};

// Every collection of every database shares it: a file's facts depend only on its content.
class Memo {
 public:
  std::optional<TextFacts> find(const std::string& path, const FileStamp& stamp) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end() || !(found->second.stamp == stamp)) return std::nullopt;
    return found->second.facts;
  }
  void keep(const std::string& path, const FileStamp& stamp, const TextFacts& facts) {
    const std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxRemembered && !entries_.contains(path)) entries_.clear();
    entries_[path] = Remembered{stamp, facts};
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, Remembered> entries_;
};

Memo& memo() {
  static Memo shared;
  return shared;
}

}  // namespace

std::optional<FileStamp> settled_stamp(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const FileStamp stamp{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim)};
  if (now - stamp.modified_ns < kSettledNs || now - stamp.changed_ns < kSettledNs) return std::nullopt;
  return stamp;
}

TextFacts text_facts(std::string_view text) {
  const std::string_view cut = first_chars(text, kMaxWorkFileChars);
  return TextFacts{work_file_fingerprint(cut), text_lines(cut).size()};
}

std::optional<TextFacts> remembered_facts(const std::string& path, const FileStamp& stamp) {
  return memo().find(path, stamp);
}

void remember_facts(const std::string& path, const FileStamp& stamp, const TextFacts& facts) {
  memo().keep(path, stamp, facts);
}

}  // namespace ardel::work
