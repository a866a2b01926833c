#include "db/damage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace ardel::db {
namespace {

namespace fs = std::filesystem;

struct Watch {
  bool damaged = false;
  std::string message;
};

// Consulted only when SQLite reports a failure, so one lock for all connections costs nothing.
std::mutex watches_mutex;
std::map<sqlite3*, Watch>& watches() {
  static std::map<sqlite3*, Watch> all;
  return all;
}

// "database disk image is malformed". A file that is no database at all keeps SQLite's own
// "file is not a database": it is refused as it opens, before anything is written.
bool is_damage_answer(int code) { return (code & 0xff) == SQLITE_CORRUPT; }

fs::path with_suffix(fs::path file, std::string_view suffix) {
  file += suffix;
  return file;
}

void remove_quietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

void sync_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fs::filesystem_error("open", file, std::error_code(errno, std::generic_category()));
  const int synced = ::fsync(fd);
  const int reason = errno;
  ::close(fd);
  // EINVAL: a file system that cannot sync; the copy is as whole as it can be made there.
  if (synced != 0 && reason != EINVAL)
    throw fs::filesystem_error("fsync", file, std::error_code(reason, std::generic_category()));
}

// Copies `from` to `to` through a partial name, so a copy cut short is never taken for one;
// one that fails (a full disk) leaves nothing behind.
void copy_whole(const fs::path& from, const fs::path& to) {
  const fs::path partial = with_suffix(to, ".partial");
  try {
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing);
    sync_file(partial);
    fs::rename(partial, to);
  } catch (const fs::filesystem_error&) {
    remove_quietly(partial);
    throw;
  }
}

// An absent file reads as an empty one: a log that is gone and one left empty hold the same.
std::uintmax_t size_or_zero(const fs::path& file) {
  std::error_code absent;
  const std::uintmax_t size = fs::file_size(file, absent);
  return absent ? 0 : size;
}

bool same_bytes(const fs::path& one, const fs::path& other) {
  const std::uintmax_t size = size_or_zero(one);
  if (size != size_or_zero(other)) return false;
  if (size == 0) return true;
  std::ifstream a(one, std::ios::binary);
  std::ifstream b(other, std::ios::binary);
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<char> left(kChunk);
  std::vector<char> right(kChunk);
  while (a && b) {
    a.read(left.data(), kChunk);
    b.read(right.data(), kChunk);
    if (a.gcount() != b.gcount()) return false;
    if (!std::equal(left.begin(), left.begin() + a.gcount(), right.begin())) return false;
  }
  return a.eof() && b.eof();
}

bool is_copy_name(const fs::path& candidate, const fs::path& file) {
  const std::string name = candidate.filename().string();
  return name.starts_with(file.filename().string() + ".damaged-") && name.ends_with(".bak");
}

// A copy that an earlier start kept of this same damage: the file and its log byte for byte
// as they are now. Sizes are compared first, so a different damage costs no reading.
std::optional<fs::path> copy_kept_before(const fs::path& file, const fs::path& log) {
  std::vector<fs::path> candidates;
  std::error_code unlisted;
  for (fs::directory_iterator entry(file.parent_path(), unlisted), end; !unlisted && entry != end;
       entry.increment(unlisted))
    if (is_copy_name(entry->path(), file)) candidates.push_back(entry->path());
  std::sort(candidates.begin(), candidates.end());
  for (const fs::path& candidate : candidates)
    if (same_bytes(file, candidate) && same_bytes(log, with_suffix(candidate, "-wal"))) return candidate;
  return std::nullopt;
}

// `<file>.damaged-<unix seconds>.bak`, with a count after the seconds when that is taken.
fs::path new_copy_name(const fs::path& file) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  const std::string stem = ".damaged-" + std::to_string(seconds.count());
  fs::path copy = with_suffix(file, stem + ".bak");
  std::error_code unreadable;
  for (int count = 2; fs::exists(copy, unreadable) || fs::exists(with_suffix(copy, "-wal"), unreadable); ++count)
    copy = with_suffix(file, stem + "-" + std::to_string(count) + ".bak");
  return copy;
}

// The file as it is now, main file and write-ahead log, beside it; once per damage, so a
// later start on the same damaged file names the copy kept then. Answers the copy's path,
// or empty when it could not be made.
fs::path keep_copy(sqlite3* connection) {
  const char* name = sqlite3_db_filename(connection, "main");
  if (name == nullptr || *name == '\0') return {};
  const fs::path file(name);
  const fs::path log = with_suffix(file, "-wal");
  if (auto kept = copy_kept_before(file, log)) return *kept;
  fs::path copy = new_copy_name(file);
  const fs::path log_copy = with_suffix(copy, "-wal");
  try {
    if (size_or_zero(log) > 0) copy_whole(log, log_copy);
    copy_whole(file, copy);
    return copy;
  } catch (const fs::filesystem_error&) {
    remove_quietly(log_copy);
    return {};
  }
}

}  // namespace

std::string damaged_database_message(const fs::path& copy) {
  std::string message =
      "Your Ardel data is damaged, so Ardel has stopped saving changes to keep what is there from getting "
      "worse.";
  if (copy.empty()) return message + " Ardel couldn't keep a copy of it.";
  return message + " A copy of it as it was is kept at " + copy.string() + ".";
}

void watch_for_damage(sqlite3* connection) {
  std::lock_guard lock(watches_mutex);
  watches().try_emplace(connection);
}

void forget_damage_watch(sqlite3* connection) {
  std::lock_guard lock(watches_mutex);
  watches().erase(connection);
}

void mark_damaged(sqlite3* connection) {
  std::lock_guard lock(watches_mutex);
  auto found = watches().find(connection);
  if (found == watches().end() || found->second.damaged) return;
  found->second.damaged = true;
  // No write reaches the file from here on; reads and rollbacks still work. Closing does
  // not fold the log into the file either, so the next start finds both as they are.
  sqlite3_exec(connection, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  found->second.message = damaged_database_message(keep_copy(connection));
}

bool is_damaged(sqlite3* connection) {
  std::lock_guard lock(watches_mutex);
  auto found = watches().find(connection);
  return found != watches().end() && found->second.damaged;
}

Error with_damage_noted(sqlite3* connection, Error plain) {
  if (connection == nullptr) return plain;
  if (is_damage_answer(plain.code())) mark_damaged(connection);
  std::lock_guard lock(watches_mutex);
  auto found = watches().find(connection);
  if (found == watches().end() || !found->second.damaged) return plain;
  return Error(found->second.message, plain.code());
}

}  // namespace ardel::db
