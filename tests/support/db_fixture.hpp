#pragma once
// Databases for tests: opened through the application's own opening in a TempHome.

#include <cstdlib>

#include <gtest/gtest.h>

#include "db/db.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {

//! The application database of a fresh TempHome, opened and migrated; aborts the test
//! binary when opening fails, since nothing else in the test could run.
inline db::Database open_fresh(const TempHome& home) {
  auto opened = db::open_app_database(home.data_dir());
  if (!opened) {
    ADD_FAILURE() << opened.error();
    std::abort();
  }
  return std::move(opened).value();
}

}  // namespace ardel::testing
