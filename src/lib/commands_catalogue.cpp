// The catalogue commands: listing, importing, making, rescanning and removing courses, and
// copying picked files into them. Every failure is a plain text.

#include <filesystem>

#include "intake/intake.hpp"
#include "lib/command_groups.hpp"
#include "lib/lib.hpp"
#include "records/file_list_text.hpp"

namespace ardel {

namespace {

using intake::Result;

constexpr std::string_view kNoSuchCourse = "No such course";

// Gives intake a way to open a folder to the page without knowing the shell. The callback holds
// the host by reference, which works because the host outlives every command.
intake::AllowFolder allow_in(shell::Host& host) {
  return [&host](const std::string& folder) { allow_course_folder(host, folder); };
}

SkippedFolders skipped_folders(db::FolderScan& scan) {
  // The notice has to be built first: the next statement moves the folder lists out of the scan,
  // and a notice made afterwards would read emptied lists. Callers should treat those lists as
  // spent.
  std::string notice = intake::scan_notice(scan);
  return SkippedFolders{std::move(scan.left_out_folders), std::move(scan.too_deep_folders),
                        std::move(scan.unreadable_name_folders), std::move(notice)};
}

//! Why a folder gives no course: empty, or every file in it passed over (and which).
std::string no_files_text(const db::FolderScan& scan) {
  // An empty notice means the scan passed nothing over, so the folder really held nothing;
  // otherwise the notice explains what was left out.
  const std::string notice = intake::scan_notice(scan);
  if (notice.empty()) return "That folder is empty. Pick the folder your course files live in.";
  return "I couldn't add any files from that folder. " + notice;
}

//! Scans the course's folder again and stores what it found; the refreshed course with
//! what the scan passed over.
Result<RescannedCourse> rescan(db::Connection& connection, const Course& course) {
  // The scan comes before any write, so a folder that can't be read leaves the stored file list as
  // it was. The caller must already hold the database lock, as the connection is used directly.
  auto scan = intake::scan_course_folder(course.folder);
  if (!scan) return unexpected(std::move(scan.error()));
  db::replace_course_files(connection, course.id, *scan);
  // Read again after the replacement, because the course passed in still describes the state
  // before the scan.
  auto refreshed = db::get_course(connection, course.id);
  if (!refreshed) return unexpected(std::string(kNoSuchCourse));
  return RescannedCourse{std::move(*refreshed), scan->truncated, skipped_folders(*scan)};
}

Result<ImportedCourse> import_course(const CommandContext& context, const std::string& folder) {
  // The canonical form is what the refusal check, the duplicate check, the scan and the stored row
  // all use, so one folder written in two ways is compared as one.
  auto canonical = intake::canonical_text(folder);
  if (!canonical) return unexpected("Can't open " + folder);
  if (auto refused = intake::refuse_broad_folder(*canonical)) return unexpected(std::move(*refused));
  // Held from the duplicate check to the insert, so no other user of the lock can add the same
  // folder in between.
  auto connection = context.state.db.lock();
  if (db::course_id_by_folder(*connection, *canonical))
    return unexpected(std::string("That folder is already one of your courses."));
  auto scan = intake::scan_course_folder(*canonical);
  if (!scan) return unexpected(std::move(scan.error()));
  // Checked before the insert: a folder without usable files leaves no course behind, and the text
  // says why.
  if (scan->files.empty()) return unexpected(no_files_text(*scan));
  const std::string folder_name = intake::last_component(*canonical).value_or("");
  const auto code = intake::course_code_from_folder(folder_name);
  // A code found in the folder name takes the place of that name; without one the folder name is
  // used and the code is passed on empty.
  const std::int64_t id =
      db::insert_course(*connection, code.value_or(folder_name), code, *canonical, scan->files);
  // Comes after the insert, so a folder that was refused, already known or empty is not opened to
  // the page by this call.
  allow_course_folder(context.host, *canonical);
  auto course = db::get_course(*connection, id);
  if (!course) return unexpected(std::string("Course vanished"));
  return ImportedCourse{std::move(*course), scan->truncated, skipped_folders(*scan)};
}

Result<Unit> remove_course(const CommandContext& context, std::int64_t course_id) {
  auto connection = context.state.db.lock();
  // Read before the delete, because the folder path is still needed afterwards to decide on
  // access.
  const auto removed = db::get_course(*connection, course_id);
  connection->execute("DELETE FROM courses WHERE id = ?1", course_id);
  // An unknown id is a success, so removing the same course twice answers `null` both times.
  if (!removed) return Unit{};
  // The folder stays readable while another course still lies at or above it.
  for (const std::string& folder : db::course_folders(*connection))
    if (intake::lies_within(folder, removed->folder)) return Unit{};
  // Reached when no remaining course folder contains the removed one. With /school still a course,
  // removing /school/math returns in the loop above and access stays.
  context.host.forbid_asset_folder(std::filesystem::path(removed->folder));
  return Unit{};
}

// Looks the course up and rescans it under one lock, so the folder scanned and the rows replaced
// belong to the same course state.
Result<RescannedCourse> rescan_course(const CommandContext& context, std::int64_t course_id) {
  auto connection = context.state.db.lock();  // held across the scan
  auto course = db::get_course(*connection, course_id);
  if (!course) return unexpected(std::string(kNoSuchCourse));
  return rescan(*connection, *course);
}

Result<Course> add_course_files(const CommandContext& context, std::int64_t course_id,
                                const std::vector<std::string>& paths) {
  auto connection = context.state.db.lock();  // held across copying and the scan
  auto course = db::get_course(*connection, course_id);
  if (!course) return unexpected(std::string(kNoSuchCourse));
  auto added = intake::add_files_to_course(course->folder, intake::ExistingFolder{""}, paths);
  if (!added) return unexpected(std::move(added.error()));
  // The copied files enter the stored list through this scan, so it has to follow the copying.
  auto rescanned = rescan(*connection, *course);
  if (!rescanned) return unexpected(std::move(rescanned.error()));
  // The truncation flag and the skipped folders are dropped here; the page gets the course alone.
  // The explicit move avoids a copy, since a member is not moved implicitly on return.
  return std::move(rescanned->course);
}

}  // namespace

std::vector<Command> catalogue_commands() {
  std::vector<Command> rows;
  // The temporary lock lives until the end of the full expression, so it covers the whole query
  // and is released before the answer is written.
  rows.push_back(sync_command("list_courses", ErrorForm::Text, no_args(), [](const CommandContext& context) {
    return db::list_courses_rows(*context.state.db.lock());
  }));
  rows.push_back(sync_command("list_assignments", ErrorForm::Text, args(integer("courseId")),
                              [](const CommandContext& context, std::int64_t course_id) {
                                return db::list_course_assignments(*context.state.db.lock(), course_id);
                              }));
  rows.push_back(sync_command(
      "list_files", ErrorForm::Text, args(integer("courseId"), optional_integer("assignmentId")),
      [](const CommandContext& context, std::int64_t course_id, std::optional<std::int64_t> assignment_id) {
        // The lock ends with this statement; the rows are already copied into files, and their
        // JSON text is made without holding it.
        std::vector<File> files = db::list_course_files(*context.state.db.lock(), course_id, assignment_id);
        return files_json_text(files);
      }));
  rows.push_back(sync_command("remove_course", ErrorForm::Text, args(integer("courseId")), remove_course));
  rows.push_back(sync_command("rescan_course", ErrorForm::Text, args(integer("courseId")), rescan_course));
  rows.push_back(sync_command("import_course", ErrorForm::Text, args(text("folder")), import_course));
  // create_class gets the database unlocked, and the callback from allow_in for opening the class
  // folder to the page.
  rows.push_back(sync_command(
      "new_class", ErrorForm::Text, args(text("name"), optional_text("folder"), optional_text("base")),
      [](const CommandContext& context, const std::string& name, const std::optional<std::string>& folder,
         const std::optional<std::string>& base) {
        return intake::create_class(context.state.db, allow_in(context.host), name, folder, base);
      }));
  rows.push_back(sync_command("class_base", ErrorForm::Text, args(optional_text("base")),
                              [](const CommandContext&, const std::optional<std::string>& base) {
                                return intake::class_base_folder(base);
                              }));
  rows.push_back(sync_command("add_course_files", ErrorForm::Text, args(integer("courseId"), text_list("paths")),
                              add_course_files));
  // Keys, types and lambda parameters have to stay in the same order. The two optional arguments
  // before the paths may be empty, and the choice between them is made in intake.
  rows.push_back(
      sync_command("add_assignment_files", ErrorForm::Text,
                   args(integer("courseId"), optional_text("newFolder"), optional_integer("assignmentId"),
                        text_list("paths"), optional_boolean("brief")),
                   [](const CommandContext& context, std::int64_t course_id,
                      const std::optional<std::string>& new_folder, std::optional<std::int64_t> assignment_id,
                      const std::vector<std::string>& paths, std::optional<bool> brief) {
                     return intake::add_assignment_files_body(context.state.db, course_id, new_folder,
                                                              assignment_id, paths, brief);
                   }));
  return rows;
}

}  // namespace ardel
