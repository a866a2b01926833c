/*
 * Gives tests short helpers that insert rows with plain SQL and mostly return the new id, which
 * then serves as the parent of later rows: a course first, then its units, assignments and
 * assessments. All of them share one connection, reached through a lock that the fixture takes
 * when it is built and keeps. Code under test that locks the database itself needs unlock() called
 * first, and the helpers must not be used after that.
 */
#pragma once
// A migrated database in a fresh home, with helpers that write catalogue and course-model
// rows directly, so each test shows its rows.

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "course/course.hpp"
#include "support/db_fixture.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {

class CourseDbTest : public ::testing::Test {
 protected:
  TempHome home;
  db::Database database = open_fresh(home);

  // Requires the lock to be held still: after unlock() the optional is empty, and dereferencing it
  // is undefined.
  db::Connection& sql() { return guard_->connection(); }

  // Without a folder, "Calculus" gets "/courses/Calculus", so courses with different names get
  // different folders.
  std::int64_t add_course(const std::string& name, const std::string& folder = "") {
    sql().execute("INSERT INTO courses (name, folder) VALUES (?1, ?2)", name,
                  folder.empty() ? "/courses/" + name : folder);
    return sql().last_insert_rowid();
  }
  // The one string is bound once and used as both name and folder.
  std::int64_t add_assignment(std::int64_t course_id, const std::string& folder) {
    sql().execute("INSERT INTO assignments (course_id, name, folder) VALUES (?1, ?2, ?2)", course_id, folder);
    return sql().last_insert_rowid();
  }
  std::int64_t add_unit(std::int64_t course_id, std::int64_t position, const std::string& title) {
    sql().execute("INSERT INTO units (course_id, position, title) VALUES (?1, ?2, ?3)", course_id, position,
                  title);
    return sql().last_insert_rowid();
  }
  void add_concept(std::int64_t unit_id, std::int64_t position, const std::string& name) {
    sql().execute("INSERT INTO concepts (unit_id, position, name) VALUES (?1, ?2, ?3)", unit_id, position, name);
  }
  std::int64_t add_assessment(std::int64_t course_id, std::int64_t position, const std::string& title,
                              const std::optional<std::string>& due = std::nullopt) {
    sql().execute("INSERT INTO assessments (course_id, position, title, due) VALUES (?1, ?2, ?3, ?4)", course_id,
                  position, title, due);
    return sql().last_insert_rowid();
  }
  // Passing no assessment writes NULL, which removes the link.
  void link(std::int64_t assignment_id, std::optional<std::int64_t> assessment_id) {
    sql().execute("UPDATE assignments SET assessment_id = ?1 WHERE id = ?2", assessment_id, assignment_id);
  }
  std::optional<std::int64_t> link_of(std::int64_t assignment_id) {
    return sql().query_value<std::optional<std::int64_t>>("SELECT assessment_id FROM assignments WHERE id = ?1",
                                                          assignment_id);
  }
  // The table name is joined into the statement because SQL parameters can stand only for values,
  // so pass a fixed name.
  std::int64_t count(const std::string& table) {
    return sql().query_value<std::int64_t>("SELECT COUNT(*) FROM " + table);
  }
  //! Releases the test's own hold of the lock, for code that takes it itself.
  void unlock() { guard_.reset(); }

 private:
  // Declared after the database, so it is locked once that exists and released before it is
  // destroyed.
  std::optional<db::Database::Guard> guard_{database.lock()};
};

}  // namespace ardel::testing
