// Commands that make a code folder and open the linked folder: in the code editor, or the
// newest draft document in it. Paths and links go to the shell's opener, never to a
// command line.

#include <algorithm>
#include <array>
#include <filesystem>

#include "intake/intake.hpp"
#include "lib/command_groups.hpp"
#include "lib/lib.hpp"
#include "records/ascii_case.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNoCodeFolder = "Make or pick a code folder first.";
constexpr std::string_view kNoWorkFolder = "Make or pick a work folder first.";
constexpr std::string_view kCodeFolderUnavailable = "Your code folder is unavailable. Pick it again.";
constexpr std::string_view kWorkFolderUnavailable = "Your work folder is unavailable. Pick it again.";
constexpr std::string_view kNotACodeFolder = "Pick a code folder, not a file.";
constexpr std::string_view kEditorFailed =
    "Couldn't open VS Code. Install it, or open the displayed code folder in your editor and return here after "
    "saving.";
// Extensions are lower case and without a dot; is_draft compares exactly, so what it is given must
// have the same form.
constexpr std::array<std::string_view, 4> kDraftExtensions{"docx", "odt", "rtf", "pages"};

// For messages put together at run time; fixed texts go to new_ai_error directly.
AiError bad_request(std::string message) { return new_ai_error_owned("bad_request", std::move(message)); }

// Has three outcomes: an error when the database fails, an empty optional when no folder is
// linked, and the stored path. Callers therefore test the result and then the optional inside it.
Expected<std::optional<std::string>, AiError> linked_folder(AppState& state, std::int64_t assignment_id) {
  try {
    return under_database_lock(
        state, [&](db::Connection& connection) { return work::code_folder_path(connection, assignment_id); });
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

//! "vscode://file/" and the folder's path, percent-encoded, without leading slashes.
std::string editor_link(const std::string& folder) {
  std::string encoded = work::percent_encode(folder);
  encoded.erase(0, encoded.find_first_not_of('/'));
  return "vscode://file/" + encoded;
}

Expected<Unit, AiError> open_code_editor(AppState& state, shell::Host& host, std::int64_t assignment_id) {
  auto linked = linked_folder(state, assignment_id);
  if (!linked) return unexpected(std::move(linked).error());
  if (!*linked) return unexpected(new_ai_error("bad_request", kNoCodeFolder));
  // The stored path may have gone stale since it was linked, so it is resolved again on each call.
  // The checks below and the link use this resolved path, not the stored one.
  auto canonical = intake::canonical_text(**linked);
  if (!canonical) return unexpected(new_ai_error("bad_request", kCodeFolderUnavailable));
  if (auto refused = work::refuse_work_folder(*canonical)) return unexpected(std::move(*refused));
  std::error_code error;
  // The error_code form doesn't throw: a path that can't be examined counts as not being a folder.
  if (!fs::is_directory(*canonical, error)) return unexpected(new_ai_error("bad_request", kNotACodeFolder));
  // A true result from open_url means failure.
  if (host.open_url(editor_link(*canonical))) return unexpected(new_ai_error("bad_request", kEditorFailed));
  return Unit{};
}

bool is_draft(std::string_view ext) {
  return std::find(kDraftExtensions.begin(), kDraftExtensions.end(), ext) != kDraftExtensions.end();
}

//! The newest draft below the folder (the later one in scan order on a tie), else the folder.
std::string draft_or_folder(const std::string& folder, const db::FolderScan& scan) {
  // Points into scan.files, which stays unchanged while the pointer is used. For drafts modified
  // at 5, 9 and 9 the third wins, because >= lets an equal time replace the earlier pick.
  const db::ScannedFile* newest = nullptr;
  for (const db::ScannedFile& file : scan.files)
    if (is_draft(file.ext) && (newest == nullptr || file.modified >= newest->modified)) newest = &file;
  if (newest == nullptr) return folder;
  // The scan holds paths relative to the folder, while the opener needs a full one. If the draft
  // no longer resolves, the folder is opened instead.
  auto resolved = intake::resolve_course_file(folder, newest->rel_path);
  if (resolved) return std::move(*resolved);
  return folder;
}

// Opens the newest draft, or the folder when there is none, and answers with the last component of
// what was opened so the page can name it.
Expected<std::string, AiError> open_draft(AppState& state, shell::Host& host, std::int64_t assignment_id) {
  auto linked = linked_folder(state, assignment_id);
  if (!linked) return unexpected(std::move(linked).error());
  if (!*linked) return unexpected(new_ai_error("bad_request", kNoWorkFolder));
  auto canonical = intake::canonical_text(**linked);
  if (!canonical) return unexpected(new_ai_error("bad_request", kWorkFolderUnavailable));
  if (auto refused = work::refuse_work_folder(*canonical)) return unexpected(std::move(*refused));
  std::string chosen;
  // A failed scan doesn't end the call: the linked path may itself be a draft document, which the
  // other branch accepts.
  if (auto scan = intake::scan_course_folder(*canonical)) {
    chosen = draft_or_folder(*canonical, *scan);
  } else {
    // Only a folder or a draft document is ever handed to the opener.
    std::error_code error;
    const std::string extension = fs::path(*canonical).extension().string();
    // extension() keeps the dot, so "Essay.DOCX" gives ".DOCX" and then "docx". The empty case is
    // kept apart because substr(1) on an empty string throws.
    const std::string ext = records::ascii_lower(extension.empty() ? extension : extension.substr(1));
    if (!fs::is_directory(*canonical, error) && !is_draft(ext))
      return unexpected(new_ai_error("bad_request", kWorkFolderUnavailable));
    chosen = *canonical;
  }
  std::error_code error;
  // Examined again right before opening, as the path may have vanished since the scan. The status
  // call stands left of &&, so error is set before it is read.
  const bool readable = fs::status(chosen, error).type() != fs::file_type::none && !error;
  // The || keeps an unreadable path from reaching the opener. As with open_url, a true result
  // means failure.
  if (!readable || host.open_path(chosen))
    return unexpected(
        bad_request("Couldn't open " + chosen + ". Open it from its folder, then come back after saving."));
  return intake::last_component(chosen).value_or(chosen);
}

//! The assignment's folder on disk, checked to lie inside the course folder.
Expected<std::string, AiError> assignment_folder(const Course& course, const Assignment& assignment) {
  auto course_folder = intake::canonical_text(course.folder);
  if (!course_folder)
    return unexpected(new_ai_error("bad_request", "The course folder has moved or been deleted."));
  // Resolving has to come before the containment check. With course folder "/c" and assignment
  // folder "../x", the joined text "/c/../x" begins like the course folder but resolves to "/x",
  // which is refused below.
  auto folder = intake::canonical_text(*course_folder + "/" + assignment.folder);
  if (!folder) return unexpected(bad_request("The folder " + assignment.folder + " has moved or been deleted."));
  std::error_code error;
  if (!intake::lies_within(*course_folder, *folder) || !fs::is_directory(*folder, error))
    return unexpected(new_ai_error("bad_request", "That folder is outside the course."));
  return std::move(*folder);
}

//! The stored form of a folder just checked or made: its canonical path.
std::string stored_path(const fs::path& folder) {
  // If the folder can't be resolved, its path as built is used, so a folder that was just made
  // still yields a path to store.
  auto canonical = intake::canonical_text(folder.string());
  return canonical ? std::move(*canonical) : folder.string();
}

Expected<std::string, AiError> create_folder_in(const std::string& parent,
                                                const std::optional<std::string>& name) {
  // Without a name the folder is called "code". The target is built from the checked name, not
  // from the raw argument.
  auto cleaned = intake::check_assignment_folder_name(name.value_or("code"));
  if (!cleaned) return unexpected(bad_request(std::move(cleaned).error()));
  const fs::path target = fs::path(parent) / *cleaned;
  std::error_code error;
  // A folder that already exists is taken over as it is, so repeating the call with the same name
  // succeeds.
  if (fs::is_directory(target, error)) return stored_path(target);
  // symlink_status doesn't follow links, so a link whose target is missing also counts as a name
  // in use.
  if (fs::exists(fs::symlink_status(target, error)))
    return unexpected(bad_request("There's already a file called \"" + *cleaned + "\" there. Pick another name."));
  // create_directory returns false without an error when the folder has appeared in the meantime,
  // and that counts as success. It makes one level only; the parent was checked by
  // assignment_folder.
  if (!fs::create_directory(target, error) && error)
    return unexpected(bad_request("Couldn't create the folder: " + error.message()));
  return stored_path(target);
}

// Must run under the database lock, which make_code_folder takes. The folder is made on disk
// before it is linked, so a failure up to that point leaves the previous link in place.
Expected<std::string, AiError> make_code_folder_locked(db::Connection& connection, std::int64_t assignment_id,
                                                       const std::optional<std::string>& name) {
  auto course_id = setup::course_of_assignment(connection, assignment_id);
  if (!course_id) return unexpected(std::move(course_id).error());
  const std::optional<Course> course = db::get_course(connection, *course_id);
  if (!course) return unexpected(new_ai_error("not_found", setup::kNoSuchCourse));
  const std::vector<Assignment> assignments = db::list_course_assignments(connection, *course_id);
  // The lookup gives the assignment's own row, whose folder is needed next. The iterator points
  // into assignments, which must live as long as it is used.
  const auto entry = std::find_if(assignments.begin(), assignments.end(),
                                  [&](const Assignment& each) { return each.id == assignment_id; });
  if (entry == assignments.end()) return unexpected(new_ai_error("not_found", setup::kNoSuchAssignment));
  auto parent = assignment_folder(*course, *entry);
  if (!parent) return unexpected(std::move(parent).error());
  auto folder = create_folder_in(*parent, name);
  if (!folder) return unexpected(std::move(folder).error());
  work::set_code_folder(connection, assignment_id, *folder);
  // Brings the stored file list in line with the new folder. A failed scan is passed over: the old
  // list stays, and the call still succeeds because the folder is made and linked.
  if (auto scan = intake::scan_course_folder(course->folder))
    db::replace_course_files(connection, course->id, *scan);
  return folder;
}

// Catches db::Error itself rather than using answering_sql_errors, which would wrap the Expected
// returned by the work in a second one.
Expected<std::string, AiError> make_code_folder(AppState& state, std::int64_t assignment_id,
                                                const std::optional<std::string>& name) {
  try {
    return under_database_lock(state, [&](db::Connection& connection) {
      return make_code_folder_locked(connection, assignment_id, name);
    });
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace

// These rows are synchronous, so the disk checks, scans and opener calls finish on the main thread
// before the page gets its answer.
std::vector<Command> code_folder_commands() {
  std::vector<Command> rows;
  rows.push_back(sync_command(
      "make_code_folder", ErrorForm::Value, args(integer("assignmentId"), optional_text("name")),
      [](const CommandContext& context, std::int64_t assignment_id, const std::optional<std::string>& name) {
        return make_code_folder(context.state, assignment_id, name);
      }));
  rows.push_back(sync_command("open_code_editor", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return open_code_editor(context.state, context.host, assignment_id);
                              }));
  rows.push_back(sync_command("open_draft", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return open_draft(context.state, context.host, assignment_id);
                              }));
  return rows;
}

}  // namespace ardel
