// Making a class: its folder on disk, then its course in the catalogue.

#include "db/db.hpp"
#include "intake/intake.hpp"

namespace ardel::intake {

Result<Course> create_class(db::Database& database, const AllowFolder& allow_course_folder, std::string_view name,
                            const std::optional<std::string>& folder, const std::optional<std::string>& base) {
  // Runs before the database is locked, and may already create the folder on disk.
  auto prepared = prepare_class_folder(name, folder, base);
  if (!prepared) return unexpected(std::move(prepared.error()));
  const ClassFolder& made = *prepared;
  try {
    auto connection = database.lock();
    // Compares the prepared folder, normally in canonical form, so the same folder reached by
    // another spelling is still found.
    if (db::course_id_by_folder(*connection, made.folder))
      return unexpected(std::string("That folder is already one of your courses."));
    auto scan = scan_course_folder(made.folder);
    if (!scan) return unexpected(std::move(scan.error()));
    const std::int64_t id =
        db::insert_course(*connection, made.name, course_code_from_folder(made.name), made.folder, scan->files);
    // Allowed only once the course is stored, so a failed scan or insert doesn't open up the
    // folder.
    allow_course_folder(made.folder);
    // Read back so that the caller gets the course as the database holds it.
    auto course = db::get_course(*connection, id);
    if (!course) return unexpected(std::string("Course vanished"));
    return std::move(*course);
  } catch (const db::Error& error) {
    return unexpected(std::string(error.what()));
  }
}

}  // namespace ardel::intake
