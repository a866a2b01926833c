/*
 * Wraps one prepared SQLite statement: values are bound, step moves to a row, and the getters read
 * that row's columns. Failing result codes from binding and stepping become Error. The getters
 * compare the stored type first, because SQLite would otherwise convert silently, turning text
 * such as "abc" into 0. Parameters are numbered from 1 but columns from 0.
 */
#include <string>

#include "db/sqlite_error.hpp"

namespace ardel::db {
namespace {

std::string_view storage_class_name(StorageClass type) {
  switch (type) {
    case StorageClass::Integer:
      return "Integer";
    case StorageClass::Real:
      return "Real";
    case StorageClass::Text:
      return "Text";
    case StorageClass::Blob:
      return "Blob";
    case StorageClass::Null:
      return "Null";
  }
  return "Null";
}

}  // namespace

// The code sqlite3_finalize returns only repeats the last step's failure, so dropping it loses
// nothing.
void detail::StatementDeleter::operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }

// The connection pointer is kept for error messages and change counts, so the connection must stay
// open while the statement is in use.
Statement::Statement(sqlite3* connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement) {}

// SQLite treats an unbound parameter as NULL without complaint, so a missing value is caught here.
// The count is the highest parameter number: ?1 used twice needs one value.
void Statement::check_parameter_count(std::size_t given) const {
  const int needed = sqlite3_bind_parameter_count(statement_.get());
  if (given != static_cast<std::size_t>(needed)) {
    throw Error("Wrong number of parameters passed to query. Got " + std::to_string(given) + ", needed " +
                std::to_string(needed));
  }
}

bool Statement::step() {
  const int rc = sqlite3_step(statement_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw error_from_handle(connection_, rc);
}

// The row it steps to stays current, so the getters can read it straight away.
void Statement::expect_row() {
  if (!step()) throw Error("Query returned no rows");
}

void Statement::reset() {
  // The code sqlite3_reset returns repeats the last step's failure, already reported.
  sqlite3_reset(statement_.get());
}

// Counts for the connection, not for this statement: read it before another insert, update or
// delete runs there.
std::int64_t Statement::changes() const { return sqlite3_changes64(connection_); }

void Statement::bind_null(int index) { check(sqlite3_bind_null(statement_.get(), index), connection_); }

void Statement::bind_int64(int index, std::int64_t value) {
  check(sqlite3_bind_int64(statement_.get(), index, value), connection_);
}

void Statement::bind_double(int index, double value) {
  check(sqlite3_bind_double(statement_.get(), index, value), connection_);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may end right after.
void Statement::bind_text(int index, std::string_view value) {
  check(sqlite3_bind_text64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        connection_);
}

void Statement::bind_blob(int index, BlobView value) {
  // A null pointer would bind NULL; an empty blob must stay a zero-length blob.
  static constexpr std::uint8_t kEmpty = 0;
  const void* data = value.empty() ? &kEmpty : value.data();
  check(sqlite3_bind_blob64(statement_.get(), index, data, value.size(), SQLITE_TRANSIENT), connection_);
}

int Statement::column_count() const { return sqlite3_column_count(statement_.get()); }

std::string Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(statement_.get(), index);
  return name != nullptr ? name : "";
}

StorageClass Statement::column_type(int index) const {
  switch (sqlite3_column_type(statement_.get(), index)) {
    case SQLITE_INTEGER:
      return StorageClass::Integer;
    case SQLITE_FLOAT:
      return StorageClass::Real;
    case SQLITE_TEXT:
      return StorageClass::Text;
    case SQLITE_BLOB:
      return StorageClass::Blob;
    default:
      return StorageClass::Null;
  }
}

namespace {

[[noreturn]] void throw_invalid_column_type(StorageClass found, int index, const std::string& name) {
  throw Error("Invalid column type " + std::string(storage_class_name(found)) +
              " at index: " + std::to_string(index) + ", name: " + name);
}

}  // namespace

std::int64_t Statement::get_int64(int index) const {
  const StorageClass type = column_type(index);
  if (type != StorageClass::Integer) throw_invalid_column_type(type, index, column_name(index));
  return sqlite3_column_int64(statement_.get(), index);
}

// Integers are accepted too, since SQLite may hold a whole number as one: a stored 3 reads as 3.0.
double Statement::get_double(int index) const {
  const StorageClass type = column_type(index);
  if (type != StorageClass::Real && type != StorageClass::Integer)
    throw_invalid_column_type(type, index, column_name(index));
  return sqlite3_column_double(statement_.get(), index);
}

// The view points into SQLite's own memory and ends with the next step, reset or finalize; copy
// the text to keep it longer.
std::string_view Statement::get_text(int index) const {
  const StorageClass type = column_type(index);
  if (type != StorageClass::Text) throw_invalid_column_type(type, index, column_name(index));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), index));
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index))};
}

Blob Statement::get_blob(int index) const {
  const StorageClass type = column_type(index);
  if (type != StorageClass::Blob) throw_invalid_column_type(type, index, column_name(index));
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), index));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index));
  // SQLite gives a null pointer for a zero-length blob, which becomes an empty Blob here. The
  // bytes are copied, so the result outlives the row.
  return data != nullptr ? Blob(data, data + size) : Blob();
}

}  // namespace ardel::db
