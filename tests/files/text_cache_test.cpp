// The course text cache against a real database and real files in a course folder.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "db/db.hpp"
#include "db/schema.hpp"
#include "files/case_name.hpp"
#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "intake/intake.hpp"
#include "records/records.hpp"
#include "support/db_fixture.hpp"
#include "support/temp_home.hpp"

namespace ardel {
namespace {

namespace fs = std::filesystem;

// Tests read a real file through cached_file_text, then change or remove it and compare both the
// returned text and the text_cache rows. The fixture holds the database lock so that tests can
// query directly, and lets go of it just while a cached read runs. A second, parameterised suite
// builds a database at an earlier schema step, plants a text there, and expects the file to be
// read again after open_fresh has opened that database.
class TextCacheTest : public ::testing::Test {
 protected:
  TextCacheTest() : database_(ardel::testing::open_fresh(home_)) {
    guard_.emplace(database_.lock());
    fs::create_directories(course_);
    connection().execute("INSERT INTO courses (id, name, folder) VALUES (?1, 'Biology', ?2)", kCourse,
                         course_.string());
  }

  db::Connection& connection() { return guard_->connection(); }

  // The file's record as the catalogue keeps it.
  File file(const std::string& rel_path, std::int64_t modified) {
    File entry;
    entry.course_id = kCourse;
    entry.rel_path = rel_path;
    entry.name = fs::path(rel_path).filename().string();
    // Drops the leading dot, so "notes.txt" gives "txt". A path without an extension would make
    // substr throw, so each test file needs one.
    entry.ext = fs::path(rel_path).extension().string().substr(1);
    // The time is the test's own number, not the disk's, so a file can change while its catalogue
    // time stays the same.
    entry.modified = modified;
    return entry;
  }
  void put(const std::string& rel_path, std::string_view bytes) {
    ardel::testing::write_file(course_ / rel_path, bytes);
  }
  // Through the cache as a course body reads, without the lock the fixture holds otherwise.
  DocumentText cached(const File& entry, CourseFileResolver resolve = intake::resolve_course_file) {
    // guard_ is empty from here until the emplace below, so connection() and rows() must not be
    // used in between, not even by a resolver.
    guard_.reset();
    DocumentText text = cached_file_text(database_, kCourse, course_.string(), entry, resolve);
    guard_.emplace(database_.lock());
    return text;
  }
  // Counts the whole table, so a result of 1 after several reads of one file means its row was
  // replaced, not joined by another.
  std::int64_t rows() { return connection().query_value<std::int64_t>("SELECT COUNT(*) FROM text_cache"); }

  // The raw inserts below spell this id as a literal 7; change them together.
  static constexpr std::int64_t kCourse = 7;
  // Declaration order matters: home_ must exist before course_ and database_ are made from it, and
  // guard_ comes last so that the lock is released before the database is destroyed.
  ardel::testing::TempHome home_;
  fs::path course_ = home_.root() / "Biology";
  db::Database database_;
  std::optional<db::Database::Guard> guard_;
};

// The database of the test that is reading, for the resolver below.
db::Database* reading_database = nullptr;

// Resolves as the catalogue does, after another thread has used the database: were the
// lock held while a file is read, that thread could not get it.
Expected<std::string, std::string> resolve_with_lock_free(const std::string& course_folder,
                                                          const std::string& rel_path) {
  // The async policy forces a separate thread. A deferred task would never become ready in
  // wait_for.
  auto other = std::async(std::launch::async, [] {
    auto guard = reading_database->lock();
    return guard->query_value<std::int64_t>("SELECT COUNT(*) FROM text_cache");
  });
  if (other.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    return unexpected(std::string("the database lock is held while the file is read"));
  // Rethrows whatever the query threw on the other thread, so a failed query is not mistaken for a
  // free lock.
  other.get();
  return intake::resolve_course_file(course_folder, rel_path);
}

TEST_F(TextCacheTest, FilesAreReadWithoutTheDatabaseLock) {
  put("notes.txt", "Read with the lock free.");
  // A resolver receives just the folder and the path, so the database reaches it through this
  // pointer, which is cleared before the fixture goes away.
  reading_database = &database_;
  const DocumentText text = cached(file("notes.txt", 4), resolve_with_lock_free);
  reading_database = nullptr;
  EXPECT_EQ(text.status, TextStatus::ok) << text.note.value_or("");
  EXPECT_EQ(text.text, "Read with the lock free.");
  EXPECT_EQ(rows(), 1);
}

TEST_F(TextCacheTest, SecondCallIsServedWithoutTheFile) {
  put("notes.md", "# Cells\n\nMembranes.  \n");
  const DocumentText first = cached(file("notes.md", 100));
  EXPECT_EQ(first.text, "# Cells\n\nMembranes.");
  // With the file gone, an equal second result can come from nowhere but the stored row.
  fs::remove(course_ / "notes.md");
  const DocumentText second = cached(file("notes.md", 100));
  EXPECT_EQ(second, first);
  EXPECT_EQ(rows(), 1);
}

TEST_F(TextCacheTest, NewCatalogueTimeReadsAgainAndReplacesTheEntry) {
  put("notes.txt", "old");
  EXPECT_EQ(cached(file("notes.txt", 100)).text, "old");
  put("notes.txt", "new");
  EXPECT_EQ(cached(file("notes.txt", 100)).text, "old") << "served until the catalogue changes";
  // Time 200 no longer matches the stored 100, so the file is read again. The same bytes under
  // time 100 were passed over just above.
  EXPECT_EQ(cached(file("notes.txt", 200)).text, "new");
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(connection().query_value<std::int64_t>("SELECT modified FROM text_cache"), 200);
}

TEST_F(TextCacheTest, RefusalsAreKeptWithTheirNotes) {
  put("slides.pptx", "PK");
  const DocumentText first = cached(file("slides.pptx", 5));
  EXPECT_EQ(first.status, TextStatus::unsupported);
  fs::remove(course_ / "slides.pptx");
  EXPECT_EQ(cached(file("slides.pptx", 5)), first);
  EXPECT_EQ(connection().query_value<std::string>("SELECT status FROM text_cache"), "unsupported");
}

TEST_F(TextCacheTest, FailedReadIsNotKeptAndIsTriedAgain) {
  put("paper.pdf", "not a PDF at all");
  const DocumentText broken = cached(file("paper.pdf", 9));
  EXPECT_EQ(broken.status, TextStatus::error);
  EXPECT_EQ(broken.note, "Couldn't read this PDF: the file is damaged or not a PDF");
  EXPECT_EQ(rows(), 0);
  // The time stays 9 on purpose: had the failure been stored, it would be served again and the
  // mended file never opened.
  put("paper.pdf", ardel::testing::make_pdf({{"Enzymes lower the activation energy of reactions."}}));
  const DocumentText mended = cached(file("paper.pdf", 9));
  EXPECT_EQ(mended.status, TextStatus::ok);
  EXPECT_EQ(rows(), 1);
}

TEST_F(TextCacheTest, ResolverRefusalIsTheNoteAndNothingIsStored) {
  // The file really exists, one level above the course folder, so the refusal comes from where it
  // lies and not from its absence.
  ardel::testing::write_file(home_.root() / "outside.txt", "secret");
  const DocumentText outside = cached(file("../outside.txt", 1));
  EXPECT_EQ(outside.status, TextStatus::error);
  EXPECT_EQ(outside.note, "That file is outside the course folder");
  EXPECT_EQ(outside.text, "");
  const DocumentText missing = cached(file("gone.txt", 1));
  EXPECT_EQ(missing.note, "gone.txt has moved or been deleted");
  EXPECT_EQ(rows(), 0);
}

TEST_F(TextCacheTest, FullLengthTextCountsAsTruncated) {
  struct Case {
    const char* rel_path;
    std::size_t chars;
    bool truncated;
  };
  for (const Case& c :
       {Case{"long.txt", kMaxDocumentTextChars + 1, true}, Case{"short.txt", kMaxDocumentTextChars - 1, false}}) {
    put(c.rel_path, std::string(c.chars, 'a'));
    EXPECT_EQ(cached(file(c.rel_path, 3)).truncated, c.truncated) << c.rel_path;
    fs::remove(course_ / c.rel_path);
    // The raw inserts in these tests fill six columns, none of them a truncated flag, so a served
    // entry must get the flag from what is stored. One character over the limit gives true and one
    // under gives false, both before and after the file is removed.
    EXPECT_EQ(cached(file(c.rel_path, 3)).truncated, c.truncated) << c.rel_path << " served";
  }
}

TEST_F(TextCacheTest, StoredEntriesAreReadAsTheyStand) {
  struct Case {
    const char* name;
    std::string insert;  // values for (status, text, note)
    TextStatus status;
    std::string text;
    std::optional<std::string> note;
  };
  const Case cases[] = {
      {"unknown word", "'pending', 'kept', NULL", TextStatus::error, "kept", std::nullopt},
      {"error row", "'error', '', 'Couldn''t read this PDF: bad xref'", TextStatus::error, "",
       "Couldn't read this PDF: bad xref"},
      {"scan", "'scanned', '', 'no text'", TextStatus::scanned, "", "no text"},
  };
  std::int64_t n = 0;
  for (const Case& c : cases) {
    // Each case gets its own path, f1.pdf, f2.pdf and so on, so no case meets another's row. None
    // of these files exists on disk, so the expected results can come only from the rows.
    const std::string rel_path = "f" + std::to_string(++n) + ".pdf";
    connection().execute_batch("INSERT INTO text_cache VALUES (7, '" + rel_path + "', 1, " + c.insert + ")");
    const DocumentText served = cached(file(rel_path, 1));
    EXPECT_EQ(served.status, c.status) << c.name;
    EXPECT_EQ(served.text, c.text) << c.name;
    EXPECT_EQ(served.note, c.note) << c.name;
  }
}

TEST_F(TextCacheTest, DatabaseTroubleFallsBackToTheFile) {
  put("notes.txt", "fresh text");
  // An ill-typed entry is a miss, and the file's text replaces it.
  connection().execute_batch("INSERT INTO text_cache VALUES (7, 'notes.txt', 1, 'ok', X'00', NULL)");
  // The row's path and time both match, which leaves the blob in the text column as the reason for
  // the miss.
  EXPECT_EQ(cached(file("notes.txt", 1)).text, "fresh text");
  EXPECT_EQ(connection().query_value<std::string>("SELECT text FROM text_cache"), "fresh text");
  // Without the table neither the lookup nor the store can run; the text still comes.
  connection().execute_batch("DROP TABLE text_cache");
  const DocumentText result = cached(file("notes.txt", 2));
  EXPECT_EQ(result.status, TextStatus::ok);
  EXPECT_EQ(result.text, "fresh text");
}

// A text an older reader kept: the last schema whose cached texts that reader made, the
// file, the text it kept, and the text the file reads as now.
struct OlderReaderCase {
  const char* name;
  int schema;
  std::string rel_path;
  std::string ext;
  std::function<void(const fs::path&)> write;
  // Must differ from text below, or the test could not tell a stale row from a new reading.
  std::string kept;
  std::string text;
};

// Does not use TextCacheTest, whose constructor opens the database before a test could build an
// older one.
class TextCacheAfterAnUpdate : public ::testing::TestWithParam<OlderReaderCase> {};

TEST_P(TextCacheAfterAnUpdate, TextsKeptByTheOlderReadersAreReadAgain) {
  const OlderReaderCase& c = GetParam();
  ardel::testing::TempHome home;
  const fs::path course = home.root() / "Biology";
  fs::create_directories(course);
  c.write(course / c.rel_path);
  {
    fs::create_directories(home.data_dir());
    db::Connection old = db::Connection::open((home.data_dir() / db::kDatabaseFileName).string());
    old.execute_batch("PRAGMA foreign_keys = ON;");
    // Runs steps 1 to c.schema and stops, so the row is planted in the table as it stood then. The
    // enclosing block closes this connection before open_fresh opens the same file.
    for (int step = 1; step <= c.schema; ++step) db::run_migration_step(old, step);
    old.execute("INSERT INTO courses (id, name, folder) VALUES (7, 'Biology', ?1)", course.string());
    old.execute("INSERT INTO text_cache VALUES (7, ?1, 1, 'ok', ?2, NULL)", c.rel_path, c.kept);
  }
  db::Database database = ardel::testing::open_fresh(home);
  File entry;
  entry.course_id = 7;
  entry.rel_path = c.rel_path;
  entry.name = c.rel_path;
  entry.ext = c.ext;
  // Equals the time in the planted row, so a changed catalogue time cannot be what causes the new
  // reading.
  entry.modified = 1;
  const DocumentText text = cached_file_text(database, 7, course.string(), entry, intake::resolve_course_file);
  EXPECT_EQ(text.text, c.text);
  EXPECT_EQ(database.lock()->query_value<std::string>("SELECT text FROM text_cache"), c.text);
}

// The preserve attribute keeps the blanks at the ends of runs such as "Read ", which separate the
// words. The text goes in unescaped, so it must hold no markup characters.
std::string word_run(const std::string& text) {
  return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// In the first case the kept text has U+FFFD where the file has é. In the second it holds "twice"
// at both ends of the move, while the new reading keeps just the moveTo copy.
INSTANTIATE_TEST_SUITE_P(
    OlderReaders, TextCacheAfterAnUpdate,
    ::testing::Values(OlderReaderCase{"PlainTextInAnotherEncoding", 13, "menu.txt", "txt",
                                      [](const fs::path& path) {
                                        // A hex escape runs on through every hex digit after it;
                                        // here the blank ends \xA9.
                                        ardel::testing::write_file(path, "Read the caf\xC3\xA9 menu.");
                                      },
                                      "Read the caf\xEF\xBF\xBD menu.", "Read the caf\xC3\xA9 menu."},
                      OlderReaderCase{"WordTextMovedUnderTrackChanges", 14, "essay.docx", "docx",
                                      [](const fs::path& path) {
                                        ardel::testing::write_docx(
                                            path, ardel::testing::docx_part(
                                                      "<w:p>" + word_run("Read ") + "<w:moveFrom w:id=\"1\">" +
                                                      word_run("twice ") + "</w:moveFrom>" + word_run("the text") +
                                                      "<w:moveTo w:id=\"2\">" + word_run(" twice") +
                                                      "</w:moveTo></w:p>"));
                                      },
                                      "Read twice the text twice", "Read the text twice"}),
    ardel::testing::CaseName());

}  // namespace
}  // namespace ardel
