#include "db/damage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <system_error>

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

void sync_file(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Copies `from` to `to` through a partial name, so a copy cut short is never taken for one.
void copy_whole(const fs::path& from, const fs::path& to) {
  fs::path partial = to;
  partial += ".partial";
  fs::copy_file(from, partial, fs::copy_options::overwrite_existing);
  sync_file(partial);
  fs::rename(partial, to);
}

// The file as it is now, main file and write-ahead log, beside it. Answers the copy's path,
// or empty when it could not be made.
fs::path keep_copy(sqlite3* connection) {
  const char* name = sqlite3_db_filename(connection, "main");
  if (name == nullptr || *name == '\0') return {};
  fs::path file(name);
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  fs::path copy = file;
  copy += ".damaged-" + std::to_string(seconds.count()) + ".bak";
  try {
    fs::path log = file;
    log += "-wal";
    std::error_code absent;
    if (fs::exists(log, absent)) {
      fs::path log_copy = copy;
      log_copy += "-wal";
      copy_whole(log, log_copy);
    }
    copy_whole(file, copy);
    return copy;
  } catch (const fs::filesystem_error&) {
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
  // No write reaches the file from here on; reads and rollbacks still work.
  sqlite3_exec(connection, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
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
