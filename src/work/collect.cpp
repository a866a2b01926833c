#include <algorithm>

#include "course/course.hpp"
#include "files/files.hpp"
#include "intake/intake.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

constexpr std::size_t kMaxCodeFolderFiles = 60;
constexpr std::string_view kCourseFolderUnavailable =
    "Your course folder is unavailable. Check that it is still there, then try again.";
constexpr std::string_view kWorkFolderUnavailable = "Your work folder is unavailable. Pick it again.";

std::string joined_lines(const TextLines& text) {
  std::string joined;
  for (std::size_t index = 0; index < text.lines.size(); ++index) {
    if (index > 0) joined += '\n';
    joined += text.lines[index];
  }
  return joined;
}

//! The text of one catalogued work file, or none when it is not one or cannot be read.
std::optional<std::string> catalogue_file_text(const std::string& course_folder, const File& file) {
  if (file.kind != "text" && file.ext != "docx") return std::nullopt;
  auto path = intake::resolve_course_file(course_folder, file.rel_path);
  if (!path) return std::nullopt;
  if (file.ext == "docx") {
    DocumentText text = read_document_text(*path, "docx");
    if (text.status != TextStatus::ok || course::trim_white_space(text.text).empty()) return std::nullopt;
    return std::move(text.text);
  }
  auto lines = intake::read_course_text_file(*path);
  if (!lines) return std::nullopt;
  return joined_lines(*lines);
}

//! Whether the linked folder lies inside the assignment's own folder of the course.
bool inside_assignment_folder(db::Connection& connection, const Course& course, std::int64_t assignment_id,
                              const std::string& code_folder) {
  const std::vector<Assignment> assignments = db::list_course_assignments(connection, course.id);
  const auto entry = std::find_if(assignments.begin(), assignments.end(),
                                  [&](const Assignment& each) { return each.id == assignment_id; });
  if (entry == assignments.end()) return false;
  auto assignment_folder = intake::canonical_text(course.folder + "/" + entry->folder);
  if (!assignment_folder) return false;
  auto canonical_code = intake::canonical_text(code_folder);
  return canonical_code && intake::lies_within(*assignment_folder, *canonical_code);
}

Expected<Unit, AiError> add_code_folder_files(const std::string& code_folder, std::vector<WorkFile>& files) {
  auto scan = intake::scan_course_folder(code_folder);
  if (!scan) return unexpected(new_ai_error("not_found", kWorkFolderUnavailable));
  const std::string name = intake::last_component(code_folder).value_or("code");
  std::size_t taken = 0;
  for (const db::ScannedFile& file : scan->files) {
    if (file.kind != db::FileKind::Text) continue;
    if (taken++ == kMaxCodeFolderFiles) break;
    auto path = intake::resolve_course_file(code_folder, file.rel_path);
    if (!path) continue;
    auto lines = intake::read_course_text_file(*path);
    if (!lines) continue;
    files.push_back(WorkFile{name + "/" + file.rel_path, joined_lines(*lines)});
  }
  return Unit{};
}

//! Whether the catalogue already holds exactly what the scan found.
bool catalogue_matches(db::Connection& connection, std::int64_t course_id, const db::FolderScan& scan) {
  if (scan.truncated) return false;
  const std::vector<File> stored = db::list_course_files(connection, course_id, std::nullopt);
  if (stored.size() != scan.files.size()) return false;
  for (std::size_t index = 0; index < stored.size(); ++index) {
    const File& file = stored[index];
    const db::ScannedFile& found = scan.files[index];
    const bool same = file.rel_path == found.rel_path && file.size == static_cast<std::int64_t>(found.size) &&
                      file.modified == found.modified && file.kind == db::file_kind_word(found.kind) &&
                      file.ext == found.ext && file.is_syllabus == found.is_syllabus &&
                      file.assignment_id.has_value() == found.folder.has_value();
    if (!same) return false;
  }
  return true;
}

}  // namespace

Expected<std::vector<WorkFile>, AiError> collect_work_files(db::Connection& connection,
                                                            std::int64_t assignment_id) {
  auto course_id = setup::course_of_assignment(connection, assignment_id);
  if (!course_id) return unexpected(std::move(course_id).error());
  try {
    const std::optional<Course> course = db::get_course(connection, *course_id);
    if (!course) return unexpected(new_ai_error("not_found", setup::kNoSuchCourse));
    // A folder that cannot be read must not make every stored work file look deleted.
    auto scan = intake::scan_course_folder(course->folder);
    if (!scan) return unexpected(new_ai_error("not_found", kCourseFolderUnavailable));
    // An unchanged folder leaves the catalogue (and its file ids) as it is.
    if (!catalogue_matches(connection, course->id, *scan)) db::replace_course_files(connection, course->id, *scan);

    std::vector<WorkFile> files;
    for (const File& file : db::list_course_files(connection, course->id, assignment_id)) {
      if (auto text = catalogue_file_text(course->folder, file))
        files.push_back(WorkFile{file.rel_path, std::move(*text)});
    }
    const std::optional<std::string> code_folder = code_folder_path(connection, assignment_id);
    if (!code_folder || inside_assignment_folder(connection, *course, assignment_id, *code_folder)) return files;
    auto added = add_code_folder_files(*code_folder, files);
    if (!added) return unexpected(std::move(added).error());
    return files;
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel::work
