#include <algorithm>
#include <unordered_map>

#include "course/course.hpp"
#include "files/files.hpp"
#include "intake/intake.hpp"
#include "setup/setup.hpp"
#include "work/read_memo.hpp"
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

//! The text of one catalogued work file at `path`, or none when it cannot be read.
std::optional<std::string> catalogue_file_text(const std::string& path, const File& file) {
  if (file.ext == "docx") {
    DocumentText text = read_document_text(path, "docx");
    if (text.status != TextStatus::ok || course::trim_white_space(text.text).empty()) return std::nullopt;
    return std::move(text.text);
  }
  auto lines = intake::read_course_text_file(path);
  if (!lines) return std::nullopt;
  return joined_lines(*lines);
}

//! The fingerprints of the assignment's stored work files, by path.
using StoredPrints = std::unordered_map<std::string, std::string>;

StoredPrints stored_prints(db::Connection& connection, std::int64_t assignment_id) {
  db::Statement rows = connection.prepare("SELECT rel_path, fp FROM work_files WHERE assignment_id = ?1");
  rows.bind_all(assignment_id);
  StoredPrints prints;
  while (rows.step()) prints.emplace(rows.get<std::string>(0), rows.get<std::string>(1));
  return prints;
}

//! Adds the file at `on_disk` as `path`: read with `read` (none: left out), unless what was
//! read of it before, with the same status, is its stored text.
template <class Read>
void add_work_file(std::vector<WorkFile>& files, std::string path, const std::string& on_disk,
                   const StoredPrints& stored, Read read) {
  const std::optional<FileStamp> stamp = settled_stamp(on_disk);
  if (stamp) {
    const auto print = stored.find(path);
    const std::optional<TextFacts> facts = remembered_facts(on_disk, *stamp);
    if (print != stored.end() && facts && facts->fp == print->second) {
      files.push_back(WorkFile{std::move(path), std::string(), facts->lines});
      return;
    }
  }
  std::optional<std::string> text = read();
  if (!text) return;
  if (stamp) remember_facts(on_disk, *stamp, text_facts(*text));
  files.push_back(WorkFile{std::move(path), std::move(*text), std::nullopt});
}

//! The assignment's own folder in the course, as stored; none when it is not listed.
std::optional<std::string> assignment_folder_name(db::Connection& connection, const Course& course,
                                                  std::int64_t assignment_id) {
  const std::vector<Assignment> assignments = db::list_course_assignments(connection, course.id);
  const auto entry = std::find_if(assignments.begin(), assignments.end(),
                                  [&](const Assignment& each) { return each.id == assignment_id; });
  if (entry == assignments.end()) return std::nullopt;
  return entry->folder;
}

//! Whether the linked folder (canonical) lies inside the assignment's own folder of the course.
bool inside_assignment_folder(const Course& course, const std::optional<std::string>& assignment_folder,
                              const std::string& canonical_code) {
  if (!assignment_folder) return false;
  auto canonical_assignment = intake::canonical_text(course.folder + "/" + *assignment_folder);
  return canonical_assignment && intake::lies_within(*canonical_assignment, canonical_code);
}

//! Whether a folder the scan could not list lies in the assignment's own folder.
bool assignment_folder_unlisted(const db::FolderScan& scan, const std::optional<std::string>& assignment_folder) {
  if (!assignment_folder) return false;
  return std::any_of(scan.unlisted_folders.begin(), scan.unlisted_folders.end(),
                     [&](const std::string& folder) { return intake::lies_within(*assignment_folder, folder); });
}

//! The linked folder as it resolves now, checked as linking checks it; none when no folder
//! is linked.
Expected<std::optional<std::string>, AiError> resolved_code_folder(const std::optional<std::string>& linked) {
  if (!linked) return std::optional<std::string>();
  auto canonical = intake::canonical_text(*linked);
  if (!canonical) return unexpected(new_ai_error("not_found", kWorkFolderUnavailable));
  if (auto refused = refuse_work_folder(*canonical)) return unexpected(std::move(*refused));
  return std::optional<std::string>(std::move(*canonical));
}

//! Adds the text files of the code folder (read through its canonical path), named under
//! the linked folder's own name.
Expected<Unit, AiError> add_code_folder_files(const std::string& linked, const std::string& canonical,
                                              const StoredPrints& stored, std::vector<WorkFile>& files) {
  auto scan = intake::scan_course_folder(canonical);
  // A folder partly unread must not make its unread files look deleted.
  if (!scan || !scan->unlisted_folders.empty())
    return unexpected(new_ai_error("not_found", kWorkFolderUnavailable));
  const std::string name = intake::last_component(linked).value_or("code");
  std::size_t taken = 0;
  for (const db::ScannedFile& file : scan->files) {
    if (file.kind != db::FileKind::Text) continue;
    if (taken++ == kMaxCodeFolderFiles) break;
    auto path = intake::resolve_course_file(canonical, file.rel_path);
    if (!path) continue;
    add_work_file(files, name + "/" + file.rel_path, *path, stored, [&]() -> std::optional<std::string> {
      auto lines = intake::read_course_text_file(*path);
      if (!lines) return std::nullopt;
      return joined_lines(*lines);
    });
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
    const std::optional<std::string> assignment_folder =
        assignment_folder_name(connection, *course, assignment_id);

    // A folder that cannot be read must not make every stored work file look deleted.
    auto scan = intake::scan_course_folder(course->folder);
    if (!scan || assignment_folder_unlisted(*scan, assignment_folder))
      return unexpected(new_ai_error("not_found", kCourseFolderUnavailable));
    // An unchanged folder leaves the catalogue (and its file ids) as it is, and so does a
    // partial scan, which never matches it and would renumber the files at every collection.
    if (scan->unlisted_folders.empty() && !catalogue_matches(connection, course->id, *scan))
      db::replace_course_files(connection, course->id, *scan);

    const StoredPrints stored = stored_prints(connection, assignment_id);
    std::vector<WorkFile> files;
    for (const File& file : db::list_course_files(connection, course->id, assignment_id)) {
      if (file.kind != "text" && file.ext != "docx") continue;
      auto path = intake::resolve_course_file(course->folder, file.rel_path);
      if (!path) continue;
      add_work_file(files, file.rel_path, *path, stored, [&] { return catalogue_file_text(*path, file); });
    }
    const std::optional<std::string> linked = code_folder_path(connection, assignment_id);
    auto code_folder = resolved_code_folder(linked);
    if (!code_folder) return unexpected(std::move(code_folder).error());
    if (!*code_folder || inside_assignment_folder(*course, assignment_folder, **code_folder)) return files;
    auto added = add_code_folder_files(*linked, **code_folder, stored, files);
    if (!added) return unexpected(std::move(added).error());
    return files;
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

}  // namespace ardel::work
