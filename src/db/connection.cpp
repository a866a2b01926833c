/*
 * Opens SQLite connections, prepares and runs SQL on them, and throws SQLite's failures as Error.
 * A connection owns its handle, and its deleter ends the damage watch before closing. The damage
 * methods pass the handle on to that watch, which must be started before a connection can be
 * marked as damaged.
 */
#include <string>

#include "db/damage.hpp"
#include "db/sqlite_error.hpp"

namespace ardel::db {

// The watch is keyed by the handle's address, which a later connection may get again, so the entry
// has to go before the handle is freed.
void detail::ConnectionDeleter::operator()(sqlite3* connection) const noexcept {
  // close_v2 waits for any statement still alive; an open transaction is rolled back.
  forget_damage_watch(connection);
  sqlite3_close_v2(connection);
}

Connection::Connection(sqlite3* handle) : handle_(handle) {}

Connection Connection::open(const std::string& path) {
  // NOMUTEX leaves out SQLite's own locking, so callers must keep two threads from using one
  // connection at once. With URI, a path that starts with "file:" is read as a URI.
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, kFlags, nullptr);
  // SQLite hands back a handle even when opening fails; it carries the message.
  Connection connection(raw);
  if (rc != SQLITE_OK) {
    Error error = error_from_handle(raw, rc);
    // The low byte is the primary code, so extended forms match too: 526 & 0xff is 14,
    // SQLITE_CANTOPEN.
    if ((error.code() & 0xff) == SQLITE_CANTOPEN)
      throw Error(std::string(error.what()) + ": " + path, error.code());
    throw error;
  }
  sqlite3_extended_result_codes(raw, 1);
  return connection;
}

void Connection::set_busy_timeout(std::chrono::milliseconds timeout) {
  check(sqlite3_busy_timeout(handle_.get(), static_cast<int>(timeout.count())), handle_.get());
}

namespace {

// True when `sql` holds a statement, not just blanks and comments.
bool holds_statement(sqlite3* connection, std::string_view sql) {
  if (sql.find_first_not_of(" \t\r\n;") == std::string_view::npos) return false;
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  sqlite3_finalize(raw);
  // Text that fails to compile counts as a statement, so prepare refuses it instead of ignoring
  // it.
  return rc != SQLITE_OK || raw != nullptr;
}

}  // namespace

Statement Connection::prepare(std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // The tail starts after the first statement: "SELECT 1; SELECT 2" leaves " SELECT 2", which is
  // refused below, while a trailing ";" or comment passes.
  const int rc = sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  Statement statement(handle_.get(), raw);
  if (rc != SQLITE_OK) throw error_with_offset(handle_.get(), rc, sql);
  if (raw == nullptr) throw Error("The SQL text holds no statement: " + std::string(sql));
  // A second statement would be silently skipped; execute_batch is for several.
  if (holds_statement(handle_.get(), sql.substr(static_cast<std::size_t>(tail - sql.data()))))
    throw Error("Multiple statements provided");
  return statement;
}

// Each statement is compiled only after the one before it has run, so it can use a table just
// created. There is no transaction here: when one fails, the earlier ones stand unless the caller
// opened one.
void Connection::execute_batch(std::string_view sql) {
  while (!sql.empty()) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    Statement statement(handle_.get(), raw);
    if (rc != SQLITE_OK) throw error_with_offset(handle_.get(), rc, sql);
    sql.remove_prefix(static_cast<std::size_t>(tail - sql.data()));
    if (raw == nullptr) continue;  // only blanks or comments were left
    // Rows are stepped over and dropped.
    while (statement.step()) {
    }
  }
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_.get()); }

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_.get()); }

// False while a transaction is open.
bool Connection::autocommit() const { return sqlite3_get_autocommit(handle_.get()) != 0; }

void Connection::stop_writing_when_damaged() { watch_for_damage(handle_.get()); }

// Does nothing unless stop_writing_when_damaged was called first.
void Connection::treat_as_damaged() { mark_damaged(handle_.get()); }

bool Connection::damaged() const { return is_damaged(handle_.get()); }

}  // namespace ardel::db
