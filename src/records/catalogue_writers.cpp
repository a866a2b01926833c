// Writers of the catalogue records and command results, keys in declared order.

#include "records/record_object.hpp"
#include "records/records.hpp"

namespace ardel {

void to_json(OrderedJson& out, const Course& course) {
  // The number handed to record_object equals the count of keys assigned below it, here seven; a
  // key added to the record changes both.
  out = records::record_object(7);
  out["id"] = course.id;
  out["name"] = course.name;
  // The key is assigned whether or not the course has a code, so a reader finds it in both cases.
  out["code"] = json_or_null(course.code);
  out["folder"] = course.folder;
  out["fileCount"] = course.file_count;
  out["assignmentCount"] = course.assignment_count;
  out["syllabusFileId"] = json_or_null(course.syllabus_file_id);
}

void to_json(OrderedJson& out, const File& file) {
  out = records::record_object(10);
  out["id"] = file.id;
  out["courseId"] = file.course_id;
  out["assignmentId"] = json_or_null(file.assignment_id);
  out["relPath"] = file.rel_path;
  out["name"] = file.name;
  out["ext"] = file.ext;
  out["kind"] = file.kind;
  out["size"] = file.size;
  out["modified"] = file.modified;
  out["isSyllabus"] = file.is_syllabus;
}

void to_json(OrderedJson& out, const Assignment& assignment) {
  out = records::record_object(7);
  out["id"] = assignment.id;
  out["courseId"] = assignment.course_id;
  out["name"] = assignment.name;
  out["folder"] = assignment.folder;
  out["dueAt"] = json_or_null(assignment.due_at);
  out["fileCount"] = assignment.file_count;
  out["modified"] = assignment.modified;
}

void to_json(OrderedJson& out, const PathInfo& info) {
  out = records::record_object(4);
  out["path"] = info.path;
  out["name"] = info.name;
  out["isDir"] = info.is_dir;
  out["size"] = info.size;
}

void to_json(OrderedJson& out, const FilePeek& peek) {
  out = records::record_object(2);
  out["name"] = peek.name;
  out["text"] = peek.text;
}

void to_json(OrderedJson& out, const ReadProgress& progress) {
  out = records::record_object(4);
  out["courseId"] = progress.course_id;
  out["label"] = progress.label;
  out["done"] = progress.done;
  out["total"] = progress.total;
}

// Returns Json rather than OrderedJson, so the order of the pairs here does not decide the order
// of the keys in the text.
Json provider_to_json(const Provider& provider) {
  return Json{{"id", provider.id},
              {"kind", provider.kind},
              {"preset", provider.preset},
              {"name", provider.name},
              {"baseUrl", provider.base_url}};
}

namespace {

// Adds to an object the caller has already begun, so it must run after `out` is created. The keys
// land flat beside the caller's own, and `scanNotice` is written even when the notice is empty.
void put_skipped(OrderedJson& out, const SkippedFolders& skipped) {
  out["leftOut"] = skipped.left_out;
  out["tooDeep"] = skipped.too_deep;
  out["unreadableNames"] = skipped.unreadable_names;
  out["scanNotice"] = skipped.notice;
}

}  // namespace

void to_json(OrderedJson& out, const ImportedCourse& imported) {
  // Six keys: `course`, `truncated` and the four that put_skipped adds.
  out = records::record_object(6);
  out["course"] = imported.course;
  out["truncated"] = imported.truncated;
  put_skipped(out, imported.skipped);
}

void to_json(OrderedJson& out, const RescannedCourse& rescanned) {
  // Must come first: the Course writer replaces `out` with a new object and would wipe keys set
  // earlier. Unlike the import reply, the course's seven keys stay at the top level, next to the
  // five added here.
  to_json(out, rescanned.course);
  out["truncated"] = rescanned.truncated;
  put_skipped(out, rescanned.skipped);
}

void to_json(OrderedJson& out, const IntakeResult& result) {
  out = records::record_object(4);
  out["assignmentId"] = json_or_null(result.assignment_id);
  out["folder"] = result.folder;
  out["files"] = result.files;
  out["course"] = result.course;
}

void to_json(OrderedJson& out, const CourseReadReport& report) {
  out = records::record_object(6);
  out["units"] = report.units;
  out["assessments"] = report.assessments;
  out["assignmentsRead"] = report.assignments_read;
  out["skipped"] = report.skipped;
  out["problems"] = report.problems;
  out["notes"] = report.notes;
}

std::string course_read_report_to_json(const CourseReadReport& report) {
  // The conversion to OrderedJson goes through the to_json overload above, so the text and the
  // JSON value cannot differ in keys.
  return to_json_text(OrderedJson(report));
}

void to_json(OrderedJson& out, const GeneratedLesson& lesson) {
  out = records::record_object(2);
  out["id"] = lesson.id;
  out["notes"] = lesson.notes;
}

std::string generated_lesson_to_json(const GeneratedLesson& lesson) { return to_json_text(OrderedJson(lesson)); }

void to_json(OrderedJson& out, const TextLines& text) {
  // The key `note` is left out when there is no note, not written as null, so the size is 3 with a
  // note and 2 without.
  out = records::record_object(text.note ? 3 : 2);
  out["lines"] = text.lines;
  out["truncated"] = text.truncated;
  if (text.note) out["note"] = *text.note;
}

// Cuts one line off the front of the view per round. "a\r\nb\n" gives "a" and "b"; "\n" alone
// gives one empty line.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // Without a line feed `end` is npos, and substr then takes the whole rest.
    std::string_view line = text.substr(0, end);
    // The carriage return goes only when a line feed follows it: "a\r" at the end of the text
    // keeps it, and "a\r\r\n" loses just one.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and loop for
    // ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace ardel
