#pragma once
// Turning SQLite's result codes into db::Error; private to the database module.

#include <sqlite3.h>

#include <string_view>

#include "db/db.hpp"

namespace ardel::db {

//! The error SQLite reports for `rc` on `connection`: its message, or "Error code {}: {}"
//! when there is no connection to ask.
Error error_from_handle(sqlite3* connection, int rc);

//! Throws error_from_handle unless `rc` is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
inline void check(int rc, sqlite3* connection) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw error_from_handle(connection, rc);
}

//! A statement that did not compile: "{} in {} at offset {}" when SQLite names the position.
Error error_with_offset(sqlite3* connection, int rc, std::string_view sql);

}  // namespace ardel::db
