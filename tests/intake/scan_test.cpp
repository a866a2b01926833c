/*
 * Lays out course folders on disk, scans them and checks the report: which files are listed, in
 * what order and with what details, and which folders are named as cut short, too deep or holding
 * unreadable names. Most of the subtlety is at the file limit, where files compete for places; the
 * expected shares there add up to 2,000, so they hold only while kMaxScanFiles has that value. The
 * last tests need no disk: one turns a filled-in FolderScan into the sentence shown to the
 * student, the other derives a course code from a folder name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "intake/intake.hpp"
#include "intake_fixture.hpp"

namespace ardel::intake {
namespace {

namespace fs = std::filesystem;
using testing::IntakeTest;

class ScanTest : public IntakeTest {
 protected:
  // A failed scan is recorded as a test failure but does not stop the test; the caller then gets
  // an empty FolderScan, so further checks may fail as a consequence.
  FolderScan scan() {
    auto result = scan_course_folder(course().string());
    EXPECT_TRUE(result.has_value()) << (result ? "" : result.error());
    return result ? std::move(*result) : FolderScan{};
  }
  // Keeps the scan's own order, so comparing with a list checks the sorting as well as the
  // contents.
  std::vector<std::string> rel_paths() {
    std::vector<std::string> paths;
    for (const auto& file : scan().files) paths.push_back(file.rel_path);
    return paths;
  }
};

// `folder` is the top-level folder alone, so hw1/Brief/task.docx belongs to hw1, and a file
// directly in the course has none. The extension is lowercased and is what follows the last dot:
// gz for notes.tar.gz, empty for "essay.". The syllabus match ignores case but needs the unbroken
// word, so syl-labus.pdf fails.
TEST_F(ScanTest, DescribesEachFile) {
  struct Case {
    std::string rel_path, name, ext;
    FileKind kind;
    std::optional<std::string> folder;
    bool syllabus;
  };
  const std::vector<Case> cases{
      {"Syllabus.PDF", "Syllabus.PDF", "pdf", FileKind::Pdf, std::nullopt, true},
      {"Course syllabus notes.txt", "Course syllabus notes.txt", "txt", FileKind::Text, std::nullopt, true},
      {"syl-labus.pdf", "syl-labus.pdf", "pdf", FileKind::Pdf, std::nullopt, false},
      {"hw1/brief.pdf", "brief.pdf", "pdf", FileKind::Pdf, "hw1", false},
      {"hw1/Brief/task.docx", "task.docx", "docx", FileKind::Doc, "hw1", false},
      {"hw1.pdf", "hw1.pdf", "pdf", FileKind::Pdf, std::nullopt, false},
      {"notes.tar.gz", "notes.tar.gz", "gz", FileKind::Other, std::nullopt, false},
      {"Makefile", "Makefile", "", FileKind::Other, std::nullopt, false},
      {"essay.", "essay.", "", FileKind::Other, std::nullopt, false},
      {"photo.JPEG", "photo.JPEG", "jpeg", FileKind::Image, std::nullopt, false},
      {"build", "build", "", FileKind::Other, std::nullopt, false},
      {"lab/main.swift", "main.swift", "swift", FileKind::Text, "lab", false},
      {"lab/deck.pages", "deck.pages", "pages", FileKind::Doc, "lab", false},
  };
  for (const auto& c : cases) put(course() / c.rel_path, "12345");
  const FolderScan result = scan();
  // Fatal on purpose: with equal counts, finding each expected path below also proves that nothing
  // extra was listed.
  ASSERT_EQ(result.files.size(), cases.size());
  EXPECT_FALSE(result.truncated);
  for (const auto& c : cases) {
    auto found = std::find_if(result.files.begin(), result.files.end(),
                              [&](const ScannedFile& f) { return f.rel_path == c.rel_path; });
    ASSERT_NE(found, result.files.end()) << c.rel_path;
    EXPECT_EQ(found->name, c.name) << c.rel_path;
    EXPECT_EQ(found->ext, c.ext) << c.rel_path;
    EXPECT_EQ(found->kind, c.kind) << c.rel_path;
    EXPECT_EQ(found->folder, c.folder) << c.rel_path;
    EXPECT_EQ(found->is_syllabus, c.syllabus) << c.rel_path;
    // The five bytes of "12345" written above.
    EXPECT_EQ(found->size, 5u);
    EXPECT_GT(found->modified, 0);
  }
}

// Plain byte order, not alphabetical: B (0x42) comes before a (0x61), and \xc3 after both. After
// the shared "a", space (0x20) sorts before the dot (0x2e), which sorts before the slash (0x2f),
// so a.txt comes ahead of the contents of folder a.
TEST_F(ScanTest, SortsByBytesOfTheRelativePath) {
  for (const char* path : {"b.txt", "B.txt", "a/z.txt", "a.txt", "\xc3\xa9.txt", "a b.txt"}) put(course() / path);
  EXPECT_EQ(rel_paths(),
            (std::vector<std::string>{"B.txt", "a b.txt", "a.txt", "a/z.txt", "b.txt", "\xc3\xa9.txt"}));
}

// Build and dependency folders are skipped at any depth, but by exact spelling and only as
// folders: Build/ and Node_Modules/ are read, and a plain file called build is listed.
TEST_F(ScanTest, FilterSkipsHiddenLockAndBuildFolders) {
  for (const char* path : {".gitignore", "~$report.docx", ".git/config", "~old/a.txt", "node_modules/x/y.js",
                           "deep/__pycache__/m.pyc", "deep/er/venv/lib.py", "out/a.txt", "dist/b.js", "target/c",
                           ".venv/d.py", "Build/kept.txt", "Node_Modules/kept.js", "build", "deep/er/kept.md"})
    put(course() / path);
  EXPECT_EQ(rel_paths(),
            (std::vector<std::string>{"Build/kept.txt", "Node_Modules/kept.js", "build", "deep/er/kept.md"}));
}

// e.txt has four folders above it and is listed. The folder e beside it would be the fifth level,
// so f.txt is not reached.
TEST_F(ScanTest, StopsAtDepthFive) {
  put(course() / "a/b/c/d/e.txt");
  put(course() / "a/b/c/d/e/f.txt");
  EXPECT_EQ(rel_paths(), std::vector<std::string>{"a/b/c/d/e.txt"});
}

// Links met inside the course are not followed, whether to a file or a folder, so nothing from
// outside appears in the list.
TEST_F(ScanTest, PassesOverLinksButFollowsTheScannedFolder) {
  put(outside() / "secret.txt");
  put(course() / "real.txt");
  fs::create_symlink(outside() / "secret.txt", course() / "link.txt");
  fs::create_directory_symlink(outside(), course() / "linked");
  EXPECT_EQ(rel_paths(), std::vector<std::string>{"real.txt"});

  // The starting folder is treated differently from what lies below it: it may be a link, and its
  // leading dot does not make it count as hidden.
  const fs::path via_link = home().root() / ".dotted-link";
  fs::create_directory_symlink(course(), via_link);
  auto linked = scan_course_folder(via_link.string());
  ASSERT_TRUE(linked.has_value());
  ASSERT_EQ(linked->files.size(), 1u);
  EXPECT_EQ(linked->files[0].rel_path, "real.txt");
}

TEST_F(ScanTest, CapsTheNumberOfFiles) {
  // Exactly at the limit nothing is cut and `truncated` stays false; one file more sets it.
  for (std::size_t total : {kMaxScanFiles, kMaxScanFiles + 1}) {
    // Both rounds use the same course folder, so the first round's files must go. put() makes the
    // folder again.
    fs::remove_all(course());
    for (std::size_t i = 0; i < total; ++i)
      put(course() / ("f" + std::to_string(i / 100)) / (std::to_string(i) + ".txt"));
    const FolderScan result = scan();
    EXPECT_EQ(result.files.size(), kMaxScanFiles);
    EXPECT_EQ(result.truncated, total > kMaxScanFiles);
  }
}

TEST_F(ScanTest, EmptyFolderAndMissingFolder) {
  const FolderScan empty = scan();
  EXPECT_TRUE(empty.files.empty());
  EXPECT_FALSE(empty.truncated);

  const std::string missing = (home().root() / "nowhere").string();
  auto failed = scan_course_folder(missing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), missing + " isn't a folder I can open");
  // A path that exists but is a plain file is refused too.
  auto file = scan_course_folder(put(outside() / "plain.txt").string());
  ASSERT_FALSE(file.has_value());
}

// Unreadable names are reported by the folder that holds them, "" being the course itself. The
// Latin-1 file and the folder dir\xc3 both sit at the top and yield one "" between them; x.pdf is
// lost along with its folder. Leaving these out does not count as truncation.
TEST_F(ScanTest, NamesThatAreNotUtf8AreLeftOutAndTheirFoldersNamed) {
  put(course() / "caf\xe9 latin1.txt");
  put(course() / "kept.txt");
  put(course() / "dir\xc3/x.pdf");
  put(course() / "hw1/bad\xff.txt");
  put(course() / "hw1/good.txt");
  const FolderScan result = scan();
  std::vector<std::string> paths;
  for (const auto& file : result.files) paths.push_back(file.rel_path);
  EXPECT_EQ(paths, (std::vector<std::string>{"hw1/good.txt", "kept.txt"}));
  EXPECT_EQ(result.unreadable_name_folders, (std::vector<std::string>{"", "hw1"}));
  EXPECT_FALSE(result.truncated);
}

// Only a folder with something to lose is named. edu is five levels down and holds Main.java, so
// it is reported, while the equally deep e folders are not: one is empty and the other holds just
// a hidden file. edu.txt sits one level higher and is listed.
TEST_F(ScanTest, NamesTheFoldersTooDeepToEnter) {
  put(course() / "lab1/src/main/java/edu/course/Main.java");
  put(course() / "lab1/src/main/java/edu.txt");
  std::filesystem::create_directories(course() / "empty/b/c/d/e");
  put(course() / "hidden/b/c/d/e/.keep");
  const FolderScan result = scan();
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_EQ(result.files[0].rel_path, "lab1/src/main/java/edu.txt");
  EXPECT_EQ(result.too_deep_folders, std::vector<std::string>{"lab1/src/main/java/edu"});
}

// At the file limit a big folder gives way to the small ones; each folder keeps its first
// files in name order.
TEST_F(ScanTest, AtTheLimitABigFolderGivesWayToSmallOnes) {
  // With a limit of 2,000, the 10 small files stay and b gets the other 1,990 places out of its
  // 2,001 files: 10000.txt to 11989.txt, which is 10,000 + 2,000 - 11. Starting at 10,000 keeps
  // the names equally long, so byte order matches number order.
  for (std::size_t i = 0; i < 10; ++i) put(course() / "a/deep" / ("x" + std::to_string(i) + ".txt"));
  for (std::size_t i = 0; i <= kMaxScanFiles; ++i) {
    const std::string number = std::to_string(10'000 + i);
    put(course() / "b" / (number + ".txt"));
  }
  const FolderScan result = scan();
  EXPECT_TRUE(result.truncated);
  ASSERT_EQ(result.files.size(), kMaxScanFiles);
  EXPECT_EQ(result.files.front().rel_path, "a/deep/x0.txt");
  EXPECT_EQ(result.files[10].rel_path, "b/10000.txt");
  EXPECT_EQ(result.files.back().rel_path, "b/" + std::to_string(10'000 + kMaxScanFiles - 11) + ".txt");
  EXPECT_EQ(result.left_out_folders, std::vector<std::string>{"b"});
}

// Past the limit the syllabus and the weeks' notes stay, however deep and however many
// slides or one-file folders sit above them.
TEST_F(ScanTest, AtTheLimitTheSyllabusAndSmallFoldersAreKept) {
  // The two crowds strain the limit differently: one folder with too many files, and more folders
  // than there are places.
  struct Case {
    const char* name;
    std::string crowd;  // the path of the i-th of the crowding files
    bool per_folder;    // each crowding file in a folder of its own
  };
  const Case cases[] = {
      {"2,100 slides in one folder", "Slides/Lecture ", false},
      {"2,100 one-file folders", "Lecture ", true},
  };
  for (const Case& c : cases) {
    fs::remove_all(course());
    // 100 files over the limit before the syllabus and the 12 notes are added, so 113 must be left
    // out.
    for (std::size_t i = 0; i < kMaxScanFiles + 100; ++i) {
      const std::string number = std::to_string(1'000 + i);
      put(course() / (c.crowd + number + (c.per_folder ? "/slides.pdf" : ".pdf")));
    }
    put(course() / "Admin/Course info/BIO300 Syllabus.pdf");
    for (int week = 1; week <= 12; ++week)
      put(course() / ("Weeks/Week " + std::string(week < 10 ? "0" : "") + std::to_string(week)) / "notes.txt");
    const FolderScan result = scan();
    EXPECT_TRUE(result.truncated) << c.name;
    ASSERT_EQ(result.files.size(), kMaxScanFiles) << c.name;
    const auto kept = [&](const std::string& rel_path) {
      return std::any_of(result.files.begin(), result.files.end(),
                         [&](const ScannedFile& file) { return file.rel_path == rel_path; });
    };
    EXPECT_TRUE(kept("Admin/Course info/BIO300 Syllabus.pdf")) << c.name;
    if (c.per_folder) continue;  // more folders than the limit: not every one keeps a file
    for (int week = 1; week <= 12; ++week) {
      const std::string notes =
          "Weeks/Week " + std::string(week < 10 ? "0" : "") + std::to_string(week) + "/notes.txt";
      EXPECT_TRUE(kept(notes)) << c.name << ": " << notes;
    }
    // All 113 come out of Slides; had another folder lost a file, it would be named here too.
    EXPECT_EQ(result.left_out_folders, std::vector<std::string>{"Slides"}) << c.name;
  }
}

// Past the limit every part of the course keeps its share, however its files sit below it:
// the top-level folders take turns, and within each its own folders, down the tree.
TEST_F(ScanTest, AtTheLimitEveryPartOfTheCourseKeepsItsShare) {
  // The keys of `kept` end in a slash because they are matched as prefixes of the relative path.
  struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> crowd;  // the path of the i-th crowding file
    std::size_t crowd_files;
    std::string small;                        // the folder of 30 readings
    std::map<std::string, std::size_t> kept;  // files kept below each of these folders
  };
  const auto number = [](std::size_t i) { return std::to_string(1'000 + i); };
  // In the single-crowd shapes 2,130 files compete for 2,000 places. The 30 readings are fewer
  // than an even share, so they stay whole and the unused part goes to the crowd: 2,000 - 30 =
  // 1,970. The result is the same whether the crowd is flat, split into one-file folders or
  // nested. For loose files just the readings are counted, as the crowd has no folder prefix to
  // match.
  const Shape shapes[] = {
      {"each recording in a folder of its own",
       [&](std::size_t i) { return "Recordings/day " + number(i) + "/transcript.txt"; },
       2'100,
       "Readings",
       {{"Readings/", 30}, {"Recordings/", 1'970}}},
      {"recordings in one flat folder",
       [&](std::size_t i) { return "Recordings/" + number(i) + ".txt"; },
       2'100,
       "Readings",
       {{"Readings/", 30}, {"Recordings/", 1'970}}},
      {"recordings four levels deep",
       [&](std::size_t i) {
         // Puts four folders above each transcript, the deepest the scan still reads; one more
         // level and these files would be passed over as too deep instead of competing for places.
         return "Recordings/term " + std::to_string(i % 3) + "/week " + std::to_string(i % 7) + "/day " +
                number(i) + "/transcript.txt";
       },
       2'100,
       "Readings",
       {{"Readings/", 30}, {"Recordings/", 1'970}}},
      {"both parts inside one top-level folder",
       [&](std::size_t i) { return "Term/Recordings/day " + number(i) + "/transcript.txt"; },
       2'100,
       "Term/Readings",
       {{"Term/Readings/", 30}, {"Term/Recordings/", 1'970}}},
      {"loose files in the course folder",
       [&](std::size_t i) { return "note " + number(i) + ".txt"; },
       2'100,
       "Readings",
       {{"Readings/", 30}}},
      {"two big parts share the limit evenly",
       [&](std::size_t i) {
         // Even numbers go to A as one-file folders and odd ones to B as a flat folder, 1,050
         // each. After C's 30 files, 1,970 places remain and split into 985 each, so having many
         // subfolders earns A no extra share.
         return i % 2 == 0 ? "A/day " + number(i) + "/transcript.txt" : "B/" + number(i) + ".txt";
       },
       2'100,
       "C",
       {{"A/", 985}, {"B/", 985}, {"C/", 30}}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    fs::remove_all(course());
    for (std::size_t i = 0; i < shape.crowd_files; ++i) put(course() / shape.crowd(i));
    for (int i = 1; i <= 30; ++i) put(course() / shape.small / ("reading " + std::to_string(i) + ".pdf"));
    const FolderScan result = scan();
    EXPECT_TRUE(result.truncated);
    ASSERT_EQ(result.files.size(), kMaxScanFiles);
    for (const auto& share : shape.kept) {
      const std::string& folder = share.first;
      const auto below = std::count_if(result.files.begin(), result.files.end(),
                                       [&](const ScannedFile& file) { return file.rel_path.starts_with(folder); });
      EXPECT_EQ(static_cast<std::size_t>(below), share.second) << folder;
    }
  }
}

// A lab-data folder of many data files does not push the weeks' notes out.
TEST_F(ScanTest, AtTheLimitDocumentsComeBeforeDataAndOtherFiles) {
  put(course() / "Syllabus.pdf");
  for (int week = 1; week <= 12; ++week) {
    const std::string folder = "week" + std::string(week < 10 ? "0" : "") + std::to_string(week);
    put(course() / folder / "notes.docx");
    put(course() / folder / "lab.py");
  }
  for (std::size_t i = 0; i < kMaxScanFiles; ++i) put(course() / "data" / ("r" + std::to_string(i) + ".csv"));
  put(course() / "data/pictures/plot.png");
  const FolderScan result = scan();
  EXPECT_TRUE(result.truncated);
  ASSERT_EQ(result.files.size(), kMaxScanFiles);
  std::size_t documents = 0;
  // Counts what is neither csv nor png, so the lab.py files count as documents here.
  for (const auto& file : result.files) documents += file.ext == "csv" || file.ext == "png" ? 0 : 1;
  EXPECT_EQ(documents, 25u);
  // The picture's folder is small, so only the data folder's surplus is left out.
  EXPECT_EQ(result.left_out_folders, std::vector<std::string>{"data"});
}

TEST_F(ScanTest, UnderTheLimitNothingIsLeftOut) {
  put(course() / "a.csv");
  put(course() / "b/c.png");
  const FolderScan result = scan();
  EXPECT_FALSE(result.truncated);
  EXPECT_TRUE(result.left_out_folders.empty());
  EXPECT_TRUE(result.too_deep_folders.empty());
  EXPECT_TRUE(result.unreadable_name_folders.empty());
}

// Up to two folders are named and the rest are counted, with "folder" in the singular for one. An
// empty name reads as "the course folder". When several lists are filled, their sentences are
// joined in a fixed order, and an empty scan gives an empty notice.
TEST(ScanNotice, TellsWhatTheScanPassedOver) {
  struct Case {
    std::vector<std::string> left_out, too_deep, unreadable_names;
    std::string notice;
  };
  const Case cases[] = {
      {{}, {}, {}, ""},
      {{"lab-data"}, {}, {}, "I left out files in lab-data."},
      {{""}, {}, {}, "I left out files in the course folder."},
      {{"lab-data", "raw"}, {}, {}, "I left out files in lab-data and raw."},
      {{"a", "b", "c"}, {}, {}, "I left out files in a, b and 1 more folder."},
      {{"a", "b", "c", "d", "e"}, {}, {}, "I left out files in a, b and 3 more folders."},
      {{},
       {"lab1/src/main/java/edu"},
       {},
       "I don't read more than 4 folders down, so I skipped lab1/src/main/java/edu."},
      {{"data"},
       {},
       {"", "old"},
       "I left out files in data. Some file names in the course folder and old aren't readable, so I left those "
       "files out."},
  };
  for (const Case& c : cases) {
    FolderScan scan;
    scan.left_out_folders = c.left_out;
    scan.too_deep_folders = c.too_deep;
    scan.unreadable_name_folders = c.unreadable_names;
    EXPECT_EQ(scan_notice(scan), c.notice);
  }
}

// The code must open the name: letters, perhaps a space or hyphen, then digits. Two and five
// letters pass but one does not; two to four digits pass but one or five do not, so HIST 12345 is
// refused rather than cut to 1234. Text after the digits is ignored, as in abcde1234x.
TEST(CourseCode, FromFolderNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"cs101", "CS 101"},
      {"Math 2410 - Calculus", "MATH 2410"},
      {"BIO-1010 Lab", "BIO 1010"},
      {"cs101 Intro to Programming", "CS 101"},
      {"ab12", "AB 12"},
      {"abcde1234x", "ABCDE 1234"},
      {"ECON 1", std::nullopt},
      {"Biology", std::nullopt},
      {"Intro to CS 101", std::nullopt},
      {"2024 CS101", std::nullopt},
      {"HIST 12345", std::nullopt},
      {"C 101", std::nullopt},
      {"", std::nullopt},
      {"\xc3\xa9tude 101", "TUDE 101"},  // non-ASCII letters are dropped
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(course_code_from_folder(name), code) << name;
}

}  // namespace
}  // namespace ardel::intake
