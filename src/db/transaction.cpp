#include "db/db.hpp"

namespace ardel::db {

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.execute_batch("BEGIN DEFERRED");
}

Transaction::~Transaction() {
  if (committed_ || connection_.autocommit()) return;
  try {
    connection_.execute_batch("ROLLBACK");
  } catch (const Error&) {
    // Never throw from here: the caller is already reporting the first error.
  }
}

void Transaction::commit() {
  connection_.execute_batch("COMMIT");
  committed_ = true;
}

}  // namespace ardel::db
