#pragma once
// Catalogue records and command results. Part of "records/records.hpp".
// Ids and times are signed 64-bit, counts unsigned 64-bit; times are Unix seconds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/json_text.hpp"

namespace ardel {

//! One course (a class folder the student added).
struct Course {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> code;
  std::string folder;
  std::int64_t file_count = 0;
  std::int64_t assignment_count = 0;
  std::optional<std::int64_t> syllabus_file_id;
};
void to_json(OrderedJson& out, const Course& course);

//! One catalogued file of a course.
struct File {
  std::int64_t id = 0;
  std::int64_t course_id = 0;
  std::optional<std::int64_t> assignment_id;
  std::string rel_path;
  std::string name;
  std::string ext;
  std::string kind;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  bool is_syllabus = false;
};
void to_json(OrderedJson& out, const File& file);

//! One assignment folder of a course, as the assignment list shows it.
struct Assignment {
  std::int64_t id = 0;
  std::int64_t course_id = 0;
  std::string name;
  std::string folder;
  std::optional<std::int64_t> due_at;
  std::int64_t file_count = 0;
  std::int64_t modified = 0;
};
void to_json(OrderedJson& out, const Assignment& assignment);

//! What the file system says about one path.
struct PathInfo {
  std::string path;
  std::string name;
  bool is_dir = false;
  std::uint64_t size = 0;
};
void to_json(OrderedJson& out, const PathInfo& info);

//! The first page of text of one picked file.
struct FilePeek {
  std::string name;
  std::string text;
};
void to_json(OrderedJson& out, const FilePeek& peek);

//! Payload of the `read-progress` event.
struct ReadProgress {
  std::int64_t course_id = 0;
  std::string label;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};
void to_json(OrderedJson& out, const ReadProgress& progress);

//! The provider part of a model request's route access.
struct Provider {
  std::string id;
  std::string kind;
  std::string preset;
  std::string name;
  std::string base_url;
};
//! As a JSON value: keys come out baseUrl, id, kind, name, preset.
Json provider_to_json(const Provider& provider);

//! The folders a course folder scan passed over: relative paths, "" for the course folder
//! itself; and the notice that tells the student of them.
struct SkippedFolders {
  std::vector<std::string> left_out;          //!< files left out at the file limit
  std::vector<std::string> too_deep;          //!< folders past the depth limit
  std::vector<std::string> unreadable_names;  //!< holding names that are not valid UTF-8
  std::string notice;                         //!< sentences; empty when nothing was passed over
};

//! Reply of `import_course`.
struct ImportedCourse {
  Course course;
  bool truncated = false;
  SkippedFolders skipped;
};
void to_json(OrderedJson& out, const ImportedCourse& imported);

//! Reply of `rescan_course`: the course's own keys, then the scan's.
struct RescannedCourse {
  Course course;
  bool truncated = false;
  SkippedFolders skipped;
};
void to_json(OrderedJson& out, const RescannedCourse& rescanned);

//! Reply of `add_assignment_files`.
struct IntakeResult {
  std::optional<std::int64_t> assignment_id;
  std::string folder;
  std::vector<std::string> files;
  Course course;
};
void to_json(OrderedJson& out, const IntakeResult& result);

//! Reply of `read_course`.
struct CourseReadReport {
  std::uint64_t units = 0;
  std::uint64_t assessments = 0;
  std::uint64_t assignments_read = 0;
  std::uint64_t skipped = 0;
  std::vector<std::string> problems;
  std::vector<std::string> notes;
};
void to_json(OrderedJson& out, const CourseReadReport& report);
std::string course_read_report_to_json(const CourseReadReport& report);

//! Reply of `generate_lesson`.
struct GeneratedLesson {
  std::string id;
  std::vector<std::string> notes;
};
void to_json(OrderedJson& out, const GeneratedLesson& lesson);
std::string generated_lesson_to_json(const GeneratedLesson& lesson);

//! The lines of a text.
struct TextLines {
  std::vector<std::string> lines;
  bool truncated = false;
  //! for the student when the text's characters may be read wrongly; written only when set
  std::optional<std::string> note;
};
void to_json(OrderedJson& out, const TextLines& text);

//! The text split at line feeds, each line without its line feed and one carriage return
//! before it; a final line feed opens no empty last line, and an empty text has no lines.
std::vector<std::string> split_lines(std::string_view text);

}  // namespace ardel
