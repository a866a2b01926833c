#pragma once
// The working records of one course reading.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "files/files.hpp"
#include "records/records.hpp"

namespace ardel::course {

struct FileText {
  std::string name;
  std::string text;
};

struct AssignmentTexts {
  Assignment assignment;
  std::vector<FileText> files;  //!< readable files only, in relPath order
};

struct SyllabusSource {
  std::string name;
  DocumentText text;
};

//! Everything a reading needs from the database and the course's files.
struct CourseTexts {
  Course course;
  std::optional<SyllabusSource> syllabus;
  std::vector<AssignmentTexts> assignments;  //!< most recently changed first
  std::vector<std::string> problems;         //!< scanned assignment files
};

//! Gathers the course's syllabus and assignment texts through the text cache; none when
//! the course does not exist. It takes the database lock for the catalogue and each cache
//! lookup and store, never while a file is read: the caller must not hold it. A database
//! failure of the catalogue escapes as db::Error.
std::optional<CourseTexts> gather_course_texts(db::Database& database, std::int64_t course_id);

//! The note, or "couldn't read it".
std::string note_or_unreadable(const std::optional<std::string>& note);

}  // namespace ardel::course
