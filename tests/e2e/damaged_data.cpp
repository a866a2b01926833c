// Makes the program's data folder hold a database whose courses table is damaged, as a
// failing disk leaves it: one course with an assignment, then the table's page overwritten.

#include <iostream>

#include "db/db.hpp"
#include "support/damaged_database.hpp"

int main() {
  using namespace ardel;
  auto folder = db::app_data_folder();
  if (!folder) {
    std::cerr << "damaged_data: " << folder.error() << '\n';
    return 1;
  }
  try {
    {
      auto database = db::open_app_database(*folder);
      if (!database) {
        std::cerr << "damaged_data: " << database.error() << '\n';
        return 1;
      }
      auto guard = database->lock();
      guard->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/courses/bio')");
      guard->execute("INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab', 'Lab')");
    }
    testing::damage_table_page(*folder / db::kDatabaseFileName, "courses");
  } catch (const db::Error& error) {
    std::cerr << "damaged_data: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
