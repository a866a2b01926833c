#pragma once
// What reading a work file gave, remembered by the file's status, so that a file unchanged
// since it was read is not read again.

#include <cstdint>
#include <optional>
#include <string>

namespace ardel::work {

//! A file's identity and change times as `stat` gives them.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

//! The stamp of the file at `path`, when it was last changed long enough ago that a change
//! now would give it another stamp (timestamps as coarse as two seconds included); none
//! otherwise, or when it cannot be read.
std::optional<FileStamp> settled_stamp(const std::string& path);

//! The fingerprint and line count of a work file's text (cut at kMaxWorkFileChars).
struct TextFacts {
  std::string fp;
  std::uint64_t lines = 0;
};
TextFacts text_facts(std::string_view text);

//! What was remembered for the file at `path` with exactly this stamp.
std::optional<TextFacts> remembered_facts(const std::string& path, const FileStamp& stamp);
void remember_facts(const std::string& path, const FileStamp& stamp, const TextFacts& facts);

}  // namespace ardel::work
