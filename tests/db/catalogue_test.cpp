/*
 * Feeds hand-made file lists and folder scans to the catalogue functions on a fresh database and
 * checks the rows they leave behind. A test usually inserts a course with its first files, applies
 * a later scan with replace_course_files, and reads the result back through the listing functions.
 * Plain SQL adds what a scan cannot bring, such as notes, milestones or a changed name. The
 * fixture holds one locked connection for the whole test, so the steps of a test see each other's
 * rows directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "db/db.hpp"
#include "support/db_fixture.hpp"

namespace ardel::db {
namespace {

// Derives the parts of an entry from its path: the name is what follows the last slash, the folder
// what precedes the first. "hw1/deep/b.txt" gives "b.txt" and "hw1", while "top.txt" is its own
// name and leaves folder as it was constructed.
ScannedFile file(std::string rel_path, FileKind kind = FileKind::Text, std::int64_t modified = 100,
                 bool syllabus = false) {
  ScannedFile entry;
  entry.rel_path = std::move(rel_path);
  const std::size_t slash = entry.rel_path.rfind('/');
  entry.name = slash == std::string::npos ? entry.rel_path : entry.rel_path.substr(slash + 1);
  if (const std::size_t first = entry.rel_path.find('/'); first != std::string::npos)
    entry.folder = entry.rel_path.substr(0, first);
  // The extension is the word for the kind and is not cut from the path, so a test that cares
  // about the kind must pass it.
  entry.ext = std::string(file_kind_word(kind));
  entry.kind = kind;
  entry.size = 10;
  entry.modified = modified;
  entry.is_syllabus = syllabus;
  return entry;
}

// unlisted_folders stays empty here; a test about folders that could not be listed fills it in
// afterwards.
FolderScan scan_of(std::vector<ScannedFile> files, bool truncated = false) {
  FolderScan scan;
  scan.files = std::move(files);
  scan.truncated = truncated;
  return scan;
}

class CatalogueTest : public ::testing::Test {
 protected:
  Connection& connection() { return *guard_; }
  // The course name is the same each time, but the folder must be new: a second course on one
  // folder is refused.
  std::int64_t add(const std::string& folder, const std::vector<ScannedFile>& files) {
    return insert_course(connection(), "Course", std::nullopt, folder, files);
  }
  std::vector<std::string> assignment_folders(std::int64_t course) {
    std::vector<std::string> folders;
    for (const auto& a : list_course_assignments(connection(), course)) folders.push_back(a.folder);
    return folders;
  }
  std::int64_t assignment_id(std::int64_t course, const std::string& folder) {
    for (const auto& a : list_course_assignments(connection(), course))
      if (a.folder == folder) return a.id;
    // This marks the test as failed but lets it run on, so the caller goes on with -1 as the id.
    ADD_FAILURE() << "no assignment " << folder;
    return -1;
  }

 private:
  // Keep this order: members are destroyed in reverse, so the lock is released first, then the
  // database closes, and the temporary home goes last.
  testing::TempHome home_;
  Database database_{testing::open_fresh(home_)};
  Database::Guard guard_{database_.lock()};
};

TEST_F(CatalogueTest, InsertsACourseWithItsFiles) {
  // Five files in folders a, b and c plus one at the top give three assignments. Three files are
  // marked as a syllabus, and the docx sorts before both pdfs, so picking b/syllabus.pdf shows
  // that kind counts before path.
  const auto id = insert_course(connection(), "CS 101", std::string("CS 101"), "/c/cs101",
                                {file("a/syllabus.docx", FileKind::Doc, 100, true), file("a/x.txt"),
                                 file("b/syllabus.pdf", FileKind::Pdf, 100, true),
                                 file("c/syllabus.pdf", FileKind::Pdf, 100, true), file("top.txt")});
  const auto course = get_course(connection(), id);
  ASSERT_TRUE(course.has_value());
  EXPECT_EQ(course->name, "CS 101");
  EXPECT_EQ(course->code, "CS 101");
  EXPECT_EQ(course->folder, "/c/cs101");
  EXPECT_EQ(course->file_count, 5);
  EXPECT_EQ(course->assignment_count, 3);
  const auto files = list_course_files(connection(), id, std::nullopt);
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(course->syllabus_file_id, files[2].id);  // the pdf whose path sorts first
  // top.txt lies in no folder and so belongs to no assignment.
  EXPECT_EQ(files[4].assignment_id, std::nullopt);
  EXPECT_EQ(files[2].kind, "pdf");
  EXPECT_TRUE(files[2].is_syllabus);

  const auto empty = add("/c/empty", {});
  const auto bare = get_course(connection(), empty);
  EXPECT_EQ(bare->file_count, 0);
  EXPECT_EQ(bare->assignment_count, 0);
  EXPECT_EQ(bare->syllabus_file_id, std::nullopt);
  EXPECT_EQ(course_id_by_folder(connection(), "/c/empty"), empty);
  // The folder is compared as written; a trailing slash makes it a different folder.
  EXPECT_EQ(course_id_by_folder(connection(), "/c/empty/"), std::nullopt);
  EXPECT_FALSE(get_course(connection(), 999).has_value());
  ASSERT_EQ(list_courses_rows(connection()).size(), 2u);
  EXPECT_EQ(list_courses_rows(connection())[0].id, id);
}

TEST_F(CatalogueTest, AFailedInsertLeavesNoCourse) {
  add("/c/one", {});
  // The first attempt fails on the folder already in use, the second on a path given twice. The
  // second must also take back the course row, or two courses would be left below.
  EXPECT_THROW(add("/c/one", {file("x.txt")}), Error);
  EXPECT_THROW(add("/c/two", {file("x.txt"), file("x.txt")}), Error);
  EXPECT_EQ(list_courses_rows(connection()).size(), 1u);
  EXPECT_EQ(connection().query_value<std::int64_t>("SELECT COUNT(*) FROM files"), 0);
}

TEST_F(CatalogueTest, AssignmentNames) {
  // Dashes and underscores become spaces and a first letter may be raised, also beyond ASCII: the
  // sharp s becomes two letters. "_lead" starts with a space after the change, so no letter is
  // raised, and "lab1" stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"essay-2_final", "Essay 2 final"},   {"my essay", "My essay"}, {"lab1", "lab1"}, {"\xc3\x9f-x", "SS x"},
      {"\xc3\xa9tude 1", "\xc3\x89tude 1"}, {"_lead", " lead"},       {"2 go", "2 go"}};
  for (const auto& [folder, name] : cases) EXPECT_EQ(assignment_name_from_folder(folder), name) << folder;
}

TEST_F(CatalogueTest, RescanKeepsAssignmentsThatStillHaveFiles) {
  const auto course = add("/c", {file("hw1/a.txt"), file("hw1/b.txt"), file("hw2/c.txt")});
  const auto hw1 = assignment_id(course, "hw1");
  connection().execute("UPDATE assignments SET name = 'Renamed by hand' WHERE id = ?1", hw1);
  // hw1 loses one of its two files but keeps its row, with its id and the name set by hand. HW2
  // differs from hw2 in case alone and still counts as another folder.
  replace_course_files(connection(), course, scan_of({file("hw1/a.txt"), file("HW2/c.txt"), file("new/d.txt")}));
  EXPECT_EQ(assignment_id(course, "hw1"), hw1);
  for (const auto& a : list_course_assignments(connection(), course)) {
    if (a.id == hw1) {
      EXPECT_EQ(a.name, "Renamed by hand");
    }
  }
  auto folders = assignment_folders(course);
  // The files share one modified time, so the listing order says nothing here; sorting makes the
  // comparison independent of it. Capitals sort before small letters.
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"HW2", "hw1", "new"}));  // hw2 had nothing attached
}

TEST_F(CatalogueTest, RescanKeepsAssignmentsHoldingTheStudentsWork) {
  // Each statement ties one kind of row to the assignment bound as ?1. The one for sessions looks
  // up the course id from the assignment itself, so that all of them can run with a single
  // argument.
  const std::vector<std::string> attachments{
      "INSERT INTO assignment_setup (assignment_id) VALUES (?1)",
      "INSERT INTO milestones (assignment_id, position, title) VALUES (?1, 0, 'm')",
      "INSERT INTO work_notes (assignment_id, rel_path, line, text) VALUES (?1, 'a', 1, 'n')",
      "INSERT INTO work_reviews (assignment_id, evidence) VALUES (?1, '{}')",
      "INSERT INTO code_folders (assignment_id, path) VALUES (?1, '/code')",
      "INSERT INTO assignment_notes (assignment_id, text) VALUES (?1, 'mine')",
      "INSERT INTO sessions (course_id, assignment_id) SELECT course_id, id FROM assignments WHERE id = ?1",
  };
  std::vector<ScannedFile> files{file("plain/x.txt")};
  for (std::size_t i = 0; i < attachments.size(); ++i)
    files.push_back(file("kept" + std::to_string(i) + "/x.txt"));
  const auto course = add("/c", files);
  for (std::size_t i = 0; i < attachments.size(); ++i)
    connection().execute(attachments[i], assignment_id(course, "kept" + std::to_string(i)));

  // The scan is empty but complete, so the files are really gone. The seven "kept" folders stay
  // for what hangs on them, and "plain" goes.
  replace_course_files(connection(), course, scan_of({}));
  const auto left = list_course_assignments(connection(), course);
  EXPECT_EQ(left.size(), attachments.size());
  for (const auto& a : left) {
    EXPECT_NE(a.folder, "plain");
    EXPECT_EQ(a.file_count, 0);
    // With no file left to take a time from, modified reads as 0.
    EXPECT_EQ(a.modified, 0);
  }
  EXPECT_EQ(get_course(connection(), course)->file_count, 0);
}

TEST_F(CatalogueTest, TruncatedRescanDeletesNothingItDidNotSee) {
  const auto course = add("/c", {file("hw1/a.txt", FileKind::Text, 1), file("hw2/b.txt"), file("top.txt")});
  // The scan broke off after one file. What it saw is updated, from 1 to 7, but a file it lacks
  // may still exist, so hw2/b.txt and top.txt keep their rows.
  replace_course_files(connection(), course, scan_of({file("hw1/a.txt", FileKind::Text, 7)}, true));
  const auto files = list_course_files(connection(), course, std::nullopt);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].modified, 7);
  EXPECT_EQ(assignment_folders(course).size(), 2u);
}

TEST_F(CatalogueTest, RescanKeepsWhatLiesBelowFoldersItCouldNotList) {
  const auto course = add("/c", {file("hw1/a.txt"), file("hw1/deep/b.txt", FileKind::Text, 1),
                                 file("hw1/gone.txt"), file("hw10/c.txt"), file("hw2/d.txt"), file("top.txt")});
  const auto hw1 = assignment_id(course, "hw1");
  // Index 1 is hw1/deep/b.txt: files come sorted by path, and the slash sorts before the 0 of
  // hw10.
  const auto kept_id = list_course_files(connection(), course, std::nullopt)[1].id;
  // hw1/deep broke off after one file, and hw3 (a folder holding only an empty one) was not
  // listed at all; hw10 only shares a prefix with hw1.
  connection().execute("INSERT INTO assignments (course_id, name, folder) VALUES (?1, 'hw3', 'hw3')", course);
  FolderScan scan = scan_of({file("hw1/a.txt"), file("hw1/deep/b.txt", FileKind::Text, 9), file("new/e.txt")});
  scan.unlisted_folders = {"hw1/deep", "hw3"};
  replace_course_files(connection(), course, scan);

  std::vector<std::string> paths;
  for (const auto& f : list_course_files(connection(), course, std::nullopt)) paths.push_back(f.rel_path);
  // hw1 itself was listed, so the absence of hw1/gone.txt means it was deleted. hw10, hw2 and
  // top.txt go for the same reason.
  EXPECT_EQ(paths, (std::vector<std::string>{"hw1/a.txt", "hw1/deep/b.txt", "new/e.txt"}));
  const auto kept = list_course_files(connection(), course, hw1)[1];
  EXPECT_EQ(kept.id, kept_id);
  EXPECT_EQ(kept.modified, 9);
  auto folders = assignment_folders(course);
  std::sort(folders.begin(), folders.end());
  // hw3 has neither files nor work attached and would be dropped after a full listing; it stays
  // because its folder could not be read.
  EXPECT_EQ(folders, (std::vector<std::string>{"hw1", "hw3", "new"}));
}

TEST_F(CatalogueTest, AFailedRescanChangesNothing) {
  const auto course = add("/c", {file("hw1/a.txt"), file("hw2/b.txt")});
  const auto before = list_course_files(connection(), course, std::nullopt);
  // The repeated path fails the rescan, which must then also bring back hw1 and hw2, absent from
  // this scan.
  EXPECT_THROW(replace_course_files(connection(), course, scan_of({file("hw3/x.txt"), file("hw3/x.txt")})), Error);
  const auto after = list_course_files(connection(), course, std::nullopt);
  ASSERT_EQ(after.size(), before.size());
  // The same id shows that the old row survived, not a new one with the same path.
  EXPECT_EQ(after[0].id, before[0].id);
  EXPECT_EQ(assignment_folders(course).size(), 2u);
  EXPECT_TRUE(connection().autocommit());
}

TEST_F(CatalogueTest, ListsAssignmentsNewestFirstAndFilesByPath) {
  const auto course = add("/c", {file("old/a.txt", FileKind::Text, 10), file("new/b.txt", FileKind::Text, 50),
                                 file("new/a.txt", FileKind::Text, 20), file("mid/c.txt", FileKind::Text, 30)});
  // The note is what lets "old" outlive the rescan below, which no longer has its file.
  connection().execute("INSERT INTO assignment_notes (assignment_id) VALUES (?1)", assignment_id(course, "old"));
  replace_course_files(connection(), course,
                       scan_of({file("new/b.txt", FileKind::Text, 50), file("mid/c.txt", FileKind::Text, 30)}));
  const auto assignments = list_course_assignments(connection(), course);
  ASSERT_EQ(assignments.size(), 3u);
  // An assignment takes the time of its newest file: new has 50, mid 30, and old, now without
  // files, 0.
  EXPECT_EQ(assignments[0].folder, "new");
  EXPECT_EQ(assignments[0].modified, 50);
  EXPECT_EQ(assignments[0].file_count, 1);
  EXPECT_EQ(assignments[0].due_at, std::nullopt);
  EXPECT_EQ(assignments[2].folder, "old");  // kept for its notes, without files

  const auto other = add("/d", {file("z/q.txt")});
  // An assignment of another course gives an empty list, not that course's files: both ids must
  // fit.
  EXPECT_TRUE(list_course_files(connection(), course, assignment_id(other, "z")).empty());
  const auto mid = list_course_files(connection(), course, assignment_id(course, "mid"));
  ASSERT_EQ(mid.size(), 1u);
  const auto found = get_course_file(connection(), mid[0].id);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->file.rel_path, "mid/c.txt");
  EXPECT_EQ(found->course_folder, "/c");
  EXPECT_FALSE(get_course_file(connection(), 12345).has_value());
}

}  // namespace
}  // namespace ardel::db
