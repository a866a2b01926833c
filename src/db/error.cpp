/*
 * Builds the Errors thrown for SQLite failures and out-of-range integers. Failures on an open
 * connection pass through with_damage_noted, so once its file is damaged they read as the damage
 * message.
 */
#include <string>

#include "db/damage.hpp"
#include "db/sqlite_error.hpp"

namespace ardel::db {

Error::Error(const std::string& message, int code) : std::runtime_error(message), code_(code) {}

Error error_from_handle(sqlite3* connection, int rc) {
  if (connection == nullptr) {
    return Error("Error code " + std::to_string(rc) + ": " + sqlite3_errstr(rc), rc);
  }
  const int code = sqlite3_extended_errcode(connection);
  // The handle may hold no error of its own; rc then supplies the code.
  return with_damage_noted(connection, Error(sqlite3_errmsg(connection), code != SQLITE_OK ? code : rc));
}

Error error_with_offset(sqlite3* connection, int rc, std::string_view sql) {
  Error plain = error_from_handle(connection, rc);
  const int offset = connection != nullptr ? sqlite3_error_offset(connection) : -1;
  if (offset < 0) return plain;
  // Asked only after error_from_handle, which may just have marked the damage; the damage message
  // gets no SQL appended.
  if (connection != nullptr && is_damaged(connection)) return plain;
  // For "SELECT * FORM t" the offset is 9, where FORM starts.
  return Error(std::string(plain.what()) + " in " + std::string(sql) + " at offset " + std::to_string(offset),
               plain.code());
}

namespace detail {

void throw_integer_out_of_range(std::int64_t value, int index) {
  throw Error("Integer " + std::to_string(value) + " out of range at index " + std::to_string(index));
}

void throw_parameter_out_of_range(std::uint64_t value, int index) {
  throw Error("Integer " + std::to_string(value) + " is too large for parameter ?" + std::to_string(index));
}

}  // namespace detail
}  // namespace ardel::db
