#include "course/course.hpp"
#include "course/reading.hpp"
#include "course/text.hpp"
#include "intake/intake.hpp"

namespace ardel::course {
namespace {

void add_assignment_texts(db::Connection& connection, const Course& course,
                          const std::vector<File>& files, const Assignment& assignment,
                          CourseTexts& texts) {
  AssignmentTexts entry{assignment, {}};
  for (const File& file : files) {
    if (file.assignment_id != assignment.id) continue;
    DocumentText text = cached_file_text(connection, course.id, course.folder, file, &intake::resolve_course_file);
    if (text.status == TextStatus::scanned) {
      texts.problems.push_back(assignment.folder + "/" + file.name + ": " + text.note.value_or(""));
    } else if (text.status == TextStatus::ok && !trim_white_space(text.text).empty()) {
      entry.files.push_back(FileText{file.name, std::move(text.text)});
    }
  }
  texts.assignments.push_back(std::move(entry));
}

}  // namespace

std::string note_or_unreadable(const std::optional<std::string>& note) {
  return note.value_or("couldn't read it");
}

std::optional<CourseTexts> gather_course_texts(db::Connection& connection, std::int64_t course_id) {
  std::optional<Course> course = db::get_course(connection, course_id);
  if (!course) return std::nullopt;
  CourseTexts texts{std::move(*course), std::nullopt, {}, {}};
  const std::vector<File> files = db::list_course_files(connection, course_id, std::nullopt);
  if (texts.course.syllabus_file_id) {
    for (const File& file : files) {
      if (file.id != *texts.course.syllabus_file_id) continue;
      texts.syllabus = SyllabusSource{
          file.name, cached_file_text(connection, course_id, texts.course.folder, file, &intake::resolve_course_file)};
      break;
    }
  }
  for (const Assignment& assignment : db::list_course_assignments(connection, course_id))
    add_assignment_texts(connection, texts.course, files, assignment, texts);
  return texts;
}

}  // namespace ardel::course
