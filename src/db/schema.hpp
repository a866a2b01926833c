#pragma once
// The schema's migration steps and the table rebuild that gives old tables AUTOINCREMENT
// ids; private to the database module (its tests use them to build old databases).

#include <string>
#include <vector>

#include "db/db.hpp"

namespace ardel::db {

//! Script k (counting from 1) brings a database from version k-1 to version k.
const std::vector<std::string>& migration_scripts();

//! Runs step k as "BEGIN; {script} PRAGMA user_version = {k}; COMMIT;". On failure the
//! step's transaction is rolled back, so the database keeps version k-1.
void run_migration_step(Connection& connection, int step);

//! Gives `files` and `milestones` AUTOINCREMENT ids where an older program created them
//! without, keeping every row; each table is rebuilt in its own transaction.
void ensure_autoincrement_ids(Connection& connection);

}  // namespace ardel::db
