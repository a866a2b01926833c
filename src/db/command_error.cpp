/*
 * Turns a database error into a "server" AiError, keeping its message.
 */
#include "db/db.hpp"

namespace ardel::db {

AiError ai_error_from_sql(const Error& error) { return new_ai_error("server", error.what()); }

}  // namespace ardel::db
