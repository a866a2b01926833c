// Adding picked files to an assignment of a course, existing or new, then rescanning.

#include "db/db.hpp"
#include "intake/intake.hpp"

namespace ardel::intake {

namespace {

std::optional<Assignment> find_assignment_by_id(const std::vector<Assignment>& assignments, std::int64_t id) {
  for (const Assignment& assignment : assignments)
    if (assignment.id == id) return assignment;
  return std::nullopt;
}

}  // namespace

// The steps depend on their order: copy the files, rescan the folder, store the scan, then look up
// the assignment and the course from what was stored. Errors thrown by the database become the
// returned error text.
Result<IntakeResult> add_assignment_files_body(db::Database& database, std::int64_t course_id,
                                               const std::optional<std::string>& new_folder,
                                               std::optional<std::int64_t> assignment_id,
                                               const std::vector<std::string>& paths, std::optional<bool> brief) {
  try {
    auto connection = database.lock();  // held across copying and scanning
    auto course = db::get_course(*connection, course_id);
    if (!course) return unexpected(std::string("No such course"));

    // A placeholder only: each branch below either assigns it or returns.
    Result<AddedFiles> added = unexpected(std::string());
    // A new folder name wins when an assignment id is given as well, and brief matters only in
    // this branch.
    if (new_folder) {
      added = add_files_to_course(course->folder, NewFolder{*new_folder, brief.value_or(false)}, paths);
    } else if (assignment_id) {
      // Searching only this course's assignments means an id belonging to another course is
      // refused.
      auto assignment = find_assignment_by_id(db::list_course_assignments(*connection, course_id), *assignment_id);
      if (!assignment) return unexpected(std::string("No such assignment"));
      added = add_files_to_course(course->folder, ExistingFolder{assignment->folder}, paths);
    } else {
      return unexpected(std::string("Choose a new folder name or an existing assignment."));
    }
    if (!added) return unexpected(std::move(added.error()));

    auto scan = scan_course_folder(course->folder);
    if (!scan) return unexpected(std::move(scan.error()));
    // Must come before the listing below, which reads assignments back from the database; a folder
    // made just now is looked up there by its name.
    db::replace_course_files(*connection, course_id, *scan);

    IntakeResult result;
    for (const Assignment& assignment : db::list_course_assignments(*connection, course_id))
      if (assignment.folder == added->folder) {
        result.assignment_id = assignment.id;
        break;
      }
    auto refreshed = db::get_course(*connection, course_id);
    if (!refreshed) return unexpected(std::string("No such course"));
    // Moved out only after the loop, which still compares against added->folder.
    result.folder = std::move(added->folder);
    result.files = std::move(added->files);
    result.course = std::move(*refreshed);
    return result;
  } catch (const db::Error& error) {
    return unexpected(std::string(error.what()));
  }
}

}  // namespace ardel::intake
