#include "course/course.hpp"
#include "course/reading.hpp"
#include "course/text.hpp"
#include "intake/intake.hpp"

namespace ardel::course {
namespace {

struct Catalogue {
  Course course;
  std::vector<File> files;
  std::vector<Assignment> assignments;
};

std::optional<Catalogue> catalogue_of(db::Database& database, std::int64_t course_id) {
  auto guard = database.lock();
  std::optional<Course> course = db::get_course(*guard, course_id);
  if (!course) return std::nullopt;
  return Catalogue{std::move(*course), db::list_course_files(*guard, course_id, std::nullopt),
                   db::list_course_assignments(*guard, course_id)};
}

DocumentText text_of(db::Database& database, const Course& course, const File& file) {
  return cached_file_text(database, course.id, course.folder, file, &intake::resolve_course_file);
}

void add_assignment_texts(db::Database& database, const Catalogue& catalogue, const Assignment& assignment,
                          CourseTexts& texts) {
  AssignmentTexts entry{assignment, {}};
  for (const File& file : catalogue.files) {
    if (file.assignment_id != assignment.id) continue;
    DocumentText text = text_of(database, catalogue.course, file);
    // A file of a kind that is read but could not be (damaged, a scan, too large) is named
    // with why, and so is one that could not be opened; one of a kind that is not read (a
    // picture, an old .doc) or that holds no text is left out quietly. A text read with a
    // doubt (its characters' encoding was a guess) is read and named with the doubt.
    const auto name_it = [&] {
      texts.problems.push_back(assignment.folder + "/" + file.name + ": " + note_or_unreadable(text.note));
    };
    if (text.status == TextStatus::ok) {
      if (trim_white_space(text.text).empty()) continue;
      if (text.note) name_it();
      entry.files.push_back(FileText{file.name, std::move(text.text)});
    } else if (text.status != TextStatus::unsupported || is_read_kind(file.ext)) {
      name_it();
    }
  }
  texts.assignments.push_back(std::move(entry));
}

}  // namespace

std::string note_or_unreadable(const std::optional<std::string>& note) {
  return note.value_or("couldn't read it");
}

std::optional<CourseTexts> gather_course_texts(db::Database& database, std::int64_t course_id) {
  std::optional<Catalogue> catalogue = catalogue_of(database, course_id);
  if (!catalogue) return std::nullopt;
  CourseTexts texts{catalogue->course, std::nullopt, {}, {}};
  if (texts.course.syllabus_file_id) {
    for (const File& file : catalogue->files) {
      if (file.id != *texts.course.syllabus_file_id) continue;
      texts.syllabus = SyllabusSource{file.name, text_of(database, texts.course, file)};
      break;
    }
  }
  for (const Assignment& assignment : catalogue->assignments)
    add_assignment_texts(database, *catalogue, assignment, texts);
  return texts;
}

}  // namespace ardel::course
