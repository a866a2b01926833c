#pragma once
// Databases for tests: opened through the application's own opening in a TempHome.

#include <stdexcept>
#include <string>
#include <string_view>

#include "db/db.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {

//! The application database of a TempHome, opened and migrated. A failure to open throws,
//! which fails the test that asked for it.
inline db::Database open_fresh(const TempHome& home) {
  auto opened = db::open_app_database(home.data_dir());
  if (!opened) throw std::runtime_error("opening the test database failed: " + opened.error());
  return std::move(opened).value();
}

//! The lines of `EXPLAIN QUERY PLAN` for the statement (parameters left unbound), one a line.
inline std::string query_plan(db::Connection& connection, std::string_view sql) {
  db::Statement rows = connection.prepare("EXPLAIN QUERY PLAN " + std::string(sql));
  std::string plan;
  while (rows.step()) plan += rows.get<std::string>(3) + "\n";
  return plan;
}

}  // namespace ardel::testing
