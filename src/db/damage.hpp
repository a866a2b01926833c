#pragma once
// The connections that stop writing once their file is found damaged; private to the
// database module.

#include <sqlite3.h>

#include "db/db.hpp"

namespace ardel::db {

void watch_for_damage(sqlite3* connection);
void forget_damage_watch(sqlite3* connection);
//! Marks a watched connection damaged (stops its writes and keeps a copy), once.
void mark_damaged(sqlite3* connection);
bool is_damaged(sqlite3* connection);
//! The error to throw for `plain` on `connection`: a damage answer on a watched connection
//! marks it damaged, and a damaged connection's errors read as the damage message.
Error with_damage_noted(sqlite3* connection, Error plain);

}  // namespace ardel::db
