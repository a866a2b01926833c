#pragma once
// Databases for tests: opened through the application's own opening in a TempHome.

#include <stdexcept>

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

}  // namespace ardel::testing
