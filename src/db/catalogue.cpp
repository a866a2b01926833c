// The catalogue store: courses, their assignment folders and their files.

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <unordered_map>

#include "db/db.hpp"

namespace ardel::db {

namespace {

// Callers append their own WHERE or ORDER BY, and course_from_row reads the columns by position,
// so both sides change together. Of several syllabus files a PDF wins, then the lowest id: with
// text file 3 and PDF 8 the answer is 8. Without a syllabus the column is NULL.
constexpr std::string_view kCourseQuery =
    "SELECT c.id, c.name, c.code, c.folder,"
    " (SELECT COUNT(*) FROM files f WHERE f.course_id = c.id),"
    " (SELECT COUNT(*) FROM assignments a WHERE a.course_id = c.id),"
    " (SELECT f.id FROM files f WHERE f.course_id = c.id AND f.is_syllabus = 1"
    " ORDER BY f.kind = 'pdf' DESC, f.id LIMIT 1)"
    " FROM courses c";

// The column order is the one file_from_row reads; get_course_file repeats it with the course
// folder added at the end.
constexpr std::string_view kFileColumns =
    "SELECT id, course_id, assignment_id, rel_path, name, ext, kind, size, modified, is_syllabus"
    " FROM files";

// Setting the folder to itself changes nothing, but it makes RETURNING answer the id of a row that
// was already there; DO NOTHING would return no row. The existing assignment keeps its id, its
// name and everything else stored in it.
constexpr std::string_view kAssignmentUpsert =
    "INSERT INTO assignments (course_id, name, folder) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (course_id, folder) DO UPDATE SET folder = excluded.folder RETURNING id";

// A path that is already stored for the course makes this fail, so it serves only where the course
// has no file rows: a new course, or one whose rows were just deleted.
constexpr std::string_view kFileInsert =
    "INSERT INTO files (course_id, assignment_id, rel_path, name, ext, kind, size, modified, is_syllabus)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

// A scan that stopped at its cap did not see every file: the files it saw are updated in
// place and every other row stays.
constexpr std::string_view kFileUpsert =
    "INSERT INTO files (course_id, assignment_id, rel_path, name, ext, kind, size, modified, is_syllabus)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"
    " ON CONFLICT (course_id, rel_path) DO UPDATE SET assignment_id = excluded.assignment_id,"
    " name = excluded.name, ext = excluded.ext, kind = excluded.kind, size = excluded.size,"
    " modified = excluded.modified, is_syllabus = excluded.is_syllabus";

// An assignment goes when no file refers to it and nothing of the student's hangs on it.
constexpr std::string_view kDeleteEmptyAssignments =
    "DELETE FROM assignments WHERE course_id = ?1"
    " AND NOT EXISTS (SELECT 1 FROM files t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM assignment_setup t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM milestones t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM work_notes t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM work_reviews t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM code_folders t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM assignment_notes t WHERE t.assignment_id = assignments.id)"
    " AND NOT EXISTS (SELECT 1 FROM sessions t WHERE t.assignment_id = assignments.id)";

// A scan that could not list some folders (?2, a JSON list of relative paths) did not see
// their files: the rows below them stay, and so do the assignments they lie in.
constexpr std::string_view kDeleteListedFiles =
    "DELETE FROM files WHERE course_id = ?1 AND NOT EXISTS (SELECT 1 FROM json_each(?2) u"
    " WHERE substr(files.rel_path, 1, length(u.value) + 1) = u.value || '/')";
// Appended to kDeleteEmptyAssignments, hence the leading " AND". It reduces each unlisted path to
// its first folder: "hw1/src" gives "hw1", and the added slash lets a plain "hw1" give "hw1" too.
constexpr std::string_view kKeepUnlistedAssignments =
    " AND folder NOT IN (SELECT substr(value, 1, instr(value || '/', '/') - 1) FROM json_each(?2))";

enum class FileWrite { Insert, Upsert };

// Stores the files one by one, creating the assignment of a folder when its first file turns up.
// It opens no transaction of its own: both callers hold one around it.
void store_folder_scan(Connection& connection, std::int64_t course_id, const std::vector<ScannedFile>& files,
                       FileWrite write) {
  Statement upsert = connection.prepare(kAssignmentUpsert);
  Statement insert = connection.prepare(write == FileWrite::Insert ? kFileInsert : kFileUpsert);
  // Remembers the id of each folder met in this scan, so the upsert runs once per folder and not
  // once per file.
  std::unordered_map<std::string, std::int64_t> assignment_ids;
  for (const ScannedFile& file : files) {
    // A file outside any assignment folder is stored with a NULL assignment.
    std::optional<std::int64_t> assignment_id;
    if (file.folder) {
      auto known = assignment_ids.find(*file.folder);
      if (known == assignment_ids.end()) {
        upsert.reset();
        upsert.bind_all(course_id, assignment_name_from_folder(*file.folder), *file.folder);
        upsert.expect_row();
        known = assignment_ids.emplace(*file.folder, upsert.get<std::int64_t>(0)).first;
        // Steps the statement to its end. An INSERT with RETURNING that is left half-read still
        // counts as running and would make the commit fail.
        while (upsert.step()) {
        }
      }
      assignment_id = known->second;
    }
    insert.run(course_id, assignment_id, file.rel_path, file.name, file.ext, file_kind_word(file.kind), file.size,
               file.modified, file.is_syllabus);
  }
}

// The mapper sees the statement at its current row and must copy what it needs, since the next
// step moves on.
template <class T, class RowMapper>
std::vector<T> collect(Statement& statement, RowMapper map) {
  std::vector<T> rows;
  while (statement.step()) rows.push_back(map(statement));
  return rows;
}

}  // namespace

// These words are stored in files.kind, and kCourseQuery compares with 'pdf' to choose the
// syllabus. Changing a word would leave the rows already stored with the old one.
std::string_view file_kind_word(FileKind kind) {
  switch (kind) {
    case FileKind::Pdf:
      return "pdf";
    case FileKind::Text:
      return "text";
    case FileKind::Doc:
      return "doc";
    case FileKind::Image:
      return "image";
    case FileKind::Other:
      break;
  }
  return "other";
}

// Makes a readable name of a folder: "problem-set_1" becomes "Problem set 1". A folder without a
// dash, underscore or space, such as "hw1", is kept as it is, with no capital added.
std::string assignment_name_from_folder(std::string_view folder) {
  std::string name(folder);
  for (char& c : name)
    if (c == '-' || c == '_') c = ' ';
  if (name.find(' ') == std::string::npos) return name;
  // Finds the end of the first whole UTF-8 character, so the two bytes of the "ü" in "über-uns"
  // are not split. The name holds at least one space here, so it is not empty.
  std::int32_t first_end = 0;
  U8_FWD_1(name.data(), first_end, static_cast<std::int32_t>(name.size()));
  icu::UnicodeString first = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), first_end));
  // Upper-casing can change the length ("ß" becomes "SS"), so the result is joined to the rest and
  // not written over the first bytes.
  first.toUpper(icu::Locale::getRoot());
  std::string upper;
  first.toUTF8String(upper);
  return upper + name.substr(static_cast<std::size_t>(first_end));
}

// Reads the columns in the order of kCourseQuery; the code and the syllabus id may be NULL.
Course course_from_row(const Statement& row) {
  return Course{row.get<std::int64_t>(0),
                row.get<std::string>(1),
                row.get<std::optional<std::string>>(2),
                row.get<std::string>(3),
                row.get<std::int64_t>(4),
                row.get<std::int64_t>(5),
                row.get<std::optional<std::int64_t>>(6)};
}

// Expects the ten columns of kFileColumns first; columns after them are ignored, which lets
// get_course_file add one.
File file_from_row(const Statement& row) {
  return File{row.get<std::int64_t>(0), row.get<std::int64_t>(1), row.get<std::optional<std::int64_t>>(2),
              row.get<std::string>(3),  row.get<std::string>(4),  row.get<std::string>(5),
              row.get<std::string>(6),  row.get<std::int64_t>(7), row.get<std::int64_t>(8),
              row.get<bool>(9)};
}

// Reads the columns of list_course_assignments: the last two are the number of files and the
// latest change among them.
Assignment assignment_list_row(const Statement& row) {
  return Assignment{row.get<std::int64_t>(0),
                    row.get<std::int64_t>(1),
                    row.get<std::string>(2),
                    row.get<std::string>(3),
                    row.get<std::optional<std::int64_t>>(4),
                    row.get<std::int64_t>(5),
                    row.get<std::int64_t>(6)};
}

std::optional<Course> get_course(Connection& connection, std::int64_t course_id) {
  Statement statement = connection.prepare(std::string(kCourseQuery) + " WHERE c.id = ?1");
  statement.bind_all(course_id);
  if (!statement.step()) return std::nullopt;
  return course_from_row(statement);
}

// The id settles the order of courses created at the same time.
std::vector<Course> list_courses_rows(Connection& connection) {
  Statement statement = connection.prepare(std::string(kCourseQuery) + " ORDER BY c.created_at, c.id");
  return collect<Course>(statement, course_from_row);
}

std::optional<std::int64_t> course_id_by_folder(Connection& connection, std::string_view folder) {
  Statement statement = connection.prepare("SELECT id FROM courses WHERE folder = ?1");
  statement.bind_all(folder);
  if (!statement.step()) return std::nullopt;
  return statement.get<std::int64_t>(0);
}

std::int64_t insert_course(Connection& connection, std::string_view name, const std::optional<std::string>& code,
                           std::string_view folder, const std::vector<ScannedFile>& files) {
  Transaction transaction(connection);
  connection.execute("INSERT INTO courses (name, code, folder) VALUES (?1, ?2, ?3)", name, code, folder);
  // Must be read before the files are stored, because those inserts change the last rowid.
  const std::int64_t course_id = connection.last_insert_rowid();
  store_folder_scan(connection, course_id, files, FileWrite::Insert);
  transaction.commit();
  return course_id;
}

// How much is deleted depends on how much the scan saw. A truncated scan deletes nothing, one with
// unlisted folders spares what lies below them, and a complete one replaces every file row.
// Truncation is tested first, so a scan with both gaps deletes nothing either.
void replace_course_files(Connection& connection, std::int64_t course_id, const FolderScan& scan) {
  Transaction transaction(connection);
  if (scan.truncated) {
    store_folder_scan(connection, course_id, scan.files, FileWrite::Upsert);
  } else if (!scan.unlisted_folders.empty()) {
    const std::string unlisted = to_json_text(Json(scan.unlisted_folders));
    // The comparison includes the slash: with "hw1" unlisted, "hw1/a.pdf" stays, while
    // "hw10/a.pdf" is deleted and comes back only if the scan saw it.
    connection.execute(kDeleteListedFiles, course_id, unlisted);
    // A listing that broke off may have seen some files of a folder whose rows stayed.
    store_folder_scan(connection, course_id, scan.files, FileWrite::Upsert);
    connection.execute(std::string(kDeleteEmptyAssignments) + std::string(kKeepUnlistedAssignments), course_id,
                       unlisted);
  } else {
    // File rows are made anew here, so their ids are not carried over. Assignment rows stay in
    // place and are found again by folder, which keeps their ids.
    connection.execute("DELETE FROM files WHERE course_id = ?1", course_id);
    store_folder_scan(connection, course_id, scan.files, FileWrite::Insert);
    // Has to follow the inserts: right after the delete above, every assignment of the course
    // would seem to have no files.
    connection.execute(kDeleteEmptyAssignments, course_id);
  }
  transaction.commit();
}

std::vector<File> list_course_files(Connection& connection, std::int64_t course_id,
                                    std::optional<std::int64_t> assignment_id) {
  // Without an assignment the list covers the whole course, including files that belong to no
  // assignment.
  if (!assignment_id) {
    Statement statement =
        connection.prepare(std::string(kFileColumns) + " WHERE course_id = ?1 ORDER BY rel_path");
    statement.bind_all(course_id);
    return collect<File>(statement, file_from_row);
  }
  // Both ids must fit, so an assignment of another course gives an empty list.
  Statement statement = connection.prepare(std::string(kFileColumns) +
                                           " WHERE course_id = ?1 AND assignment_id = ?2 ORDER BY rel_path");
  statement.bind_all(course_id, *assignment_id);
  return collect<File>(statement, file_from_row);
}

std::optional<CourseFile> get_course_file(Connection& connection, std::int64_t file_id) {
  Statement statement = connection.prepare(
      "SELECT f.id, f.course_id, f.assignment_id, f.rel_path, f.name, f.ext, f.kind, f.size,"
      " f.modified, f.is_syllabus, c.folder FROM files f JOIN courses c ON c.id = f.course_id"
      " WHERE f.id = ?1");
  statement.bind_all(file_id);
  if (!statement.step()) return std::nullopt;
  // Column 10 is the course folder, right after the ten that file_from_row reads.
  return CourseFile{file_from_row(statement), statement.get<std::string>(10)};
}

// The LEFT JOIN keeps assignments without files: they count 0 files, report 0 as their latest
// change and, since SQLite sorts NULL lowest, come last.
std::vector<Assignment> list_course_assignments(Connection& connection, std::int64_t course_id) {
  Statement statement = connection.prepare(
      "SELECT a.id, a.course_id, a.name, a.folder, a.due_at, COUNT(f.id), COALESCE(MAX(f.modified), 0)"
      " FROM assignments a LEFT JOIN files f ON f.assignment_id = a.id"
      " WHERE a.course_id = ?1 GROUP BY a.id ORDER BY MAX(f.modified) DESC");
  statement.bind_all(course_id);
  return collect<Assignment>(statement, assignment_list_row);
}

}  // namespace ardel::db
