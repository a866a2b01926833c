// Makes the program's data folder hold a database whose courses table is damaged, as a
// failing disk leaves it, in two steps so that the program can run between them:
// "course" makes the database with one course and its assignment, "damage" then overwrites
// the courses table's page of the (closed) file.

#include <iostream>
#include <string_view>

#include "db/db.hpp"
#include "support/damaged_database.hpp"

namespace {

bool make_course(const std::filesystem::path& folder) {
  using namespace ardel;
  auto database = db::open_app_database(folder);
  if (!database) {
    std::cerr << "damaged_data: " << database.error() << '\n';
    return false;
  }
  auto guard = database->lock();
  guard->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/courses/bio')");
  guard->execute("INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab', 'Lab')");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ardel;
  const std::string_view step = argc == 2 ? argv[1] : "";
  if (step != "course" && step != "damage") {
    std::cerr << "usage: damaged_data course|damage\n";
    return 2;
  }
  auto folder = db::app_data_folder();
  if (!folder) {
    std::cerr << "damaged_data: " << folder.error() << '\n';
    return 1;
  }
  try {
    if (step == "course") return make_course(*folder) ? 0 : 1;
    testing::damage_table_page(*folder / db::kDatabaseFileName, "courses");
  } catch (const db::Error& error) {
    std::cerr << "damaged_data: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
