// The catalogue and file commands through the headless command runner.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include <nlohmann/json.hpp>

#include "files/document_fixtures.hpp"
#include "intake_fixture.hpp"
#include "invoke/run_invoke.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The answers of a run by sequence number, the shell's own lines left out.
std::map<int, nlohmann::json> answers_of(const InvokeRun& run) {
  // Keyed by sequence number, so a test can look up an answer by its call's place in the run,
  // counted from 0. A missing answer makes at() throw, which fails the test.
  std::map<int, nlohmann::json> answers;
  for (const std::string& line : run.lines) {
    nlohmann::json answer = nlohmann::json::parse(line);
    if (!answer.contains("seq")) continue;
    // The number is copied out first, because the whole answer is moved into the map on the next
    // line.
    const int seq = answer["seq"].get<int>();
    answers[seq] = std::move(answer);
  }
  return answers;
}

// Feeds calls to the command runner as lines of JSON, in the test's own home folder. Runs within
// one test share that home, so a course imported by the first run is still there for the second.
class CatalogueCommandsTest : public IntakeTest {
 protected:
  InvokeRun run(const Lines& calls) {
    std::string input;
    for (const auto& call : calls) input += call + "\n";
    InvokeRun result = run_invoke(home(), input);
    // A refused command is an ordinary answer with "err", so the status must be 0 even in runs
    // made of refusals. EXPECT is used since ASSERT can't return from a function that gives a
    // value.
    EXPECT_EQ(result.status, 0) << result.errors;
    return result;
  }
  static void dated(const fs::path& path, const std::string& bytes, long seconds) {
    put(path, bytes);
    // The time is set after the write, which would otherwise replace it with the present. The file
    // clock may count from another epoch than the system clock, so the seconds are converted.
    fs::last_write_time(
        path, fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
  }
  static long folder_size(const fs::path& path) {
    // A folder's own size depends on the file system, so the expected number is read from the
    // disk. It stays 0 if stat fails.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<long>(info.st_size);
  }
  // Adds the quotes without escaping anything, so the text must hold no quote or backslash.
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }
  // Imports course() and gives each listed file's id by its name.
  std::map<std::string, std::int64_t> import_file_ids() {
    // The second call asks for course 1, so this must be the first import in the test's home.
    const auto imported = answers_of(run({
        R"({"cmd":"import_course","args":{"folder":")" + course().string() + R"("}})",
        R"({"cmd":"list_files","args":{"courseId":1}})",
    }));
    std::map<std::string, std::int64_t> ids;
    // Two files with the same name in different folders would share one entry and the later id
    // would win, so tests give their files different names.
    for (const auto& file : imported.at(1).at("ok")) ids[file.at("name")] = file.at("id");
    return ids;
  }
};

TEST_F(CatalogueCommandsTest, ImportListRescanAndRemoveACourse) {
  const fs::path folder = home().root() / "cs101 Intro";
  // The four times differ, so a modified value in the answers shows which file it came from.
  dated(folder / "Syllabus.pdf", "pdf", 1000);
  dated(folder / "hw1/brief.pdf", "brief", 2000);
  dated(folder / "hw1/notes.txt", "notes!", 3000);
  dated(folder / "lab-2/main.py", "print()", 4000);
  // Answers carry the resolved path, so the expected text needs it too, however the call spelled
  // the folder.
  const std::string path = fs::canonical(folder).string();
  const std::string course = R"({"id":1,"name":"CS 101","code":"CS 101","folder":")" + path +
                             R"(","fileCount":4,"assignmentCount":2,"syllabusFileId":1})";
  // The import spells the folder with a trailing "/." and the last call uses the resolved path.
  // They must count as one folder, so the last is refused.
  const auto first = run({
      R"({"cmd":"import_course","args":{"folder":")" + folder.string() + R"(/."}})",
      R"({"cmd":"list_courses"})",
      R"({"cmd":"list_assignments","args":{"courseId":1}})",
      R"({"cmd":"list_files","args":{"courseId":1,"assignmentId":1}})",
      R"({"cmd":"import_course","args":{"folder":")" + path + R"("}})",
  });
  // An assignment takes the newest time among its files: hw1 holds 2000 and 3000 and answers 3000.
  // Its folder name may be tidied for show, as "lab-2" becomes "Lab 2", while the folder field
  // keeps the real one.
  EXPECT_EQ(
      first.lines,
      (Lines{
          R"({"shell":"allow_asset_folder","path":")" + path + R"("})",
          R"({"seq":0,"ok":{"course":)" + course +
              R"(,"truncated":false,"leftOut":[],"tooDeep":[],"unreadableNames":[],"scanNotice":""}})",
          R"({"seq":1,"ok":[)" + course + "]}",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): long answer lines are split in two literals
          R"({"seq":2,"ok":[{"id":2,"courseId":1,"name":"Lab 2","folder":"lab-2","dueAt":null,"fileCount":1,"modified":4000},)"
          R"({"id":1,"courseId":1,"name":"hw1","folder":"hw1","dueAt":null,"fileCount":2,"modified":3000}]})",
          R"({"seq":3,"ok":[{"id":2,"courseId":1,"assignmentId":1,"relPath":"hw1/brief.pdf","name":"brief.pdf","ext":"pdf","kind":"pdf","size":5,"modified":2000,"isSyllabus":false},)"
          R"({"id":3,"courseId":1,"assignmentId":1,"relPath":"hw1/notes.txt","name":"notes.txt","ext":"txt","kind":"text","size":6,"modified":3000,"isSyllabus":false}]})",
          R"({"seq":4,"err":"That folder is already one of your courses."})",
      }));

  fs::remove_all(folder / "lab-2");
  // One file goes and one comes, so the count stays at 4 while the assignments drop to one. The
  // mixed line ends must read as the two lines "a" and "b".
  dated(folder / "hw1/extra.md", "a\r\nb\n", 5000);
  // A rescan gives the files new ids but hw1 keeps its own. After ids 1 to 4 come Syllabus.pdf 5,
  // hw1/brief.pdf 6, hw1/extra.md 7 and hw1/notes.txt 8, which is why 7 is read as text and 5 is
  // refused.
  const auto second = run({
      R"({"cmd":"rescan_course","args":{"courseId":1}})",
      R"({"cmd":"list_assignments","args":{"courseId":1}})",
      R"({"cmd":"read_text_file","args":{"fileId":7}})",
      R"({"cmd":"read_text_file","args":{"fileId":5}})",
      R"({"cmd":"file_path","args":{"fileId":5}})",
      R"({"cmd":"file_path","args":{"fileId":99}})",
      R"({"cmd":"rescan_course","args":{"courseId":9}})",
      R"({"cmd":"remove_course","args":{"courseId":1}})",
      R"({"cmd":"list_courses"})",
  });
  // The stored course's folder is allowed again before the first answer of the new run, and
  // forbidden just before the answer to its removal. A rescan puts the course's fields beside the
  // notice fields, where an import nests them under "course".
  EXPECT_EQ(
      second.lines,
      (Lines{
          R"({"shell":"allow_asset_folder","path":")" + path + R"("})",
          R"({"seq":0,"ok":{"id":1,"name":"CS 101","code":"CS 101","folder":")" + path +
              R"(","fileCount":4,"assignmentCount":1,"syllabusFileId":5,)"
              R"("truncated":false,"leftOut":[],"tooDeep":[],"unreadableNames":[],"scanNotice":""}})",
          R"({"seq":1,"ok":[{"id":1,"courseId":1,"name":"hw1","folder":"hw1","dueAt":null,"fileCount":3,"modified":5000}]})",
          R"({"seq":2,"ok":{"lines":["a","b"],"truncated":false}})",
          R"({"seq":3,"err":"Syllabus.pdf isn't a text file"})",
          R"({"seq":4,"ok":)" + quoted(path + "/Syllabus.pdf") + "}",
          R"({"seq":5,"err":"No such file"})",
          R"({"seq":6,"err":"No such course"})",
          R"({"shell":"forbid_asset_folder","path":")" + path + R"("})",
          R"({"seq":7,"ok":null})",
          R"({"seq":8,"ok":[]})",
      }));
}

TEST_F(CatalogueCommandsTest, MakeAClassAndCopyFilesIntoIt) {
  const std::string documents = (home().home() / "Documents").string();
  const std::string folder = documents + "/Ardel/Biology Cells";
  const std::string task = put(outside() / "task.pdf", "task").string();
  // Builds the expected course for given counts, the two values that change as the run goes on.
  // The name keeps its colon and question mark while the folder drops both.
  const auto course = [&](int files, int assignments) {
    return R"({"id":1,"name":"Biology: Cells?","code":null,"folder":")" + folder + R"(","fileCount":)" +
           std::to_string(files) + R"(,"assignmentCount":)" + std::to_string(assignments) +
           R"(,"syllabusFileId":null})";
  };
  // The calls run in order and build on each other. The second new_class has two spaces in its
  // name, which shrink to one in the folder name, so it meets the folder just made.
  const auto result = run({
      R"({"cmd":"class_base","args":{}})",
      R"({"cmd":"class_base","args":{"base":"/no/such"}})",
      R"({"cmd":"new_class","args":{"name":"Biology: Cells?"}})",
      R"({"cmd":"new_class","args":{"name":"Biology  Cells"}})",
      R"({"cmd":"add_assignment_files","args":{"courseId":1,"newFolder":"Essay 2","paths":[")" + task +
          R"("],"brief":true}})",
      R"({"cmd":"add_course_files","args":{"courseId":1,"paths":[")" + task + R"("]}})",
      R"({"cmd":"add_course_files","args":{"courseId":1,"paths":[")" + task + R"("]}})",
      R"({"cmd":"add_course_files","args":{"courseId":1,"paths":[]}})",
      R"({"cmd":"add_assignment_files","args":{"courseId":1,"paths":[")" + task + R"("]}})",
      R"({"cmd":"add_course_files","args":{"courseId":1}})",
  });
  // The same task.pdf is copied three times, so the file count goes 1, 2, 3. The two copies in the
  // course folder itself belong to no assignment, so that count stays 1. An empty list of paths is
  // refused by the command, a missing list before it runs.
  EXPECT_EQ(
      result.lines,
      (Lines{
          R"({"seq":0,"ok":)" + quoted(documents + "/Ardel") + "}",
          R"({"seq":1,"ok":"/no/such"})",
          R"({"shell":"allow_asset_folder","path":")" + folder + R"("})",
          R"({"seq":2,"ok":)" + course(0, 0) + "}",
          R"({"seq":3,"err":"There's already a folder called \"Biology Cells\" in )" + documents +
              R"(/Ardel. Pick another name."})",
          R"({"seq":4,"ok":{"assignmentId":1,"folder":"Essay 2","files":["task.pdf"],"course":)" + course(1, 1) +
              "}}",
          R"({"seq":5,"ok":)" + course(2, 1) + "}",
          R"({"seq":6,"ok":)" + course(3, 1) + "}",
          R"({"seq":7,"err":"No files to add."})",
          R"({"seq":8,"err":"Choose a new folder name or an existing assignment."})",
          R"({"seq":9,"err":"invalid args `paths` for command `add_course_files`: command add_course_files missing required key paths"})",
      }));
  EXPECT_TRUE(fs::exists(folder + "/Essay 2/Brief/task.pdf"));
  EXPECT_TRUE(fs::exists(folder + "/task (2).pdf"));
}

TEST_F(CatalogueCommandsTest, RefusedImportsAndPathCommands) {
  const std::string empty = (home().root() / "empty").string();
  fs::create_directories(empty);
  const std::string missing = (home().root() / "missing").string();
  const std::string file = put(course() / "a.txt", "hello").string();
  // Four bytes are enough here: the file is taken as a picture with its extension in capitals, and
  // its bytes come back as base64, "iVBORw==".
  const std::string picture = put(course() / "Shot.PNG", "\x89PNG").string();
  const std::string broad = "That folder is too big to be one course. Pick the course's own folder instead.";
  // The home folder and the root are refused as too broad. The missing path is passed to
  // inspect_paths between two real ones to show what becomes of it.
  const auto result = run({
      R"({"cmd":"import_course","args":{"folder":")" + empty + R"("}})",
      R"({"cmd":"import_course","args":{"folder":")" + missing + R"("}})",
      R"({"cmd":"import_course","args":{"folder":")" + home().home().string() + R"("}})",
      R"({"cmd":"import_course","args":{"folder":"/"}})",
      R"({"cmd":"inspect_paths","args":{"paths":[")" + course().string() + R"(",")" + missing + R"(",")" + file +
          R"("]}})",
      R"({"cmd":"read_photo","args":{"path":")" + picture + R"("}})",
      R"({"cmd":"read_photo","args":{"path":")" + file + R"("}})",
      R"({"cmd":"list_courses"})",
  });
  // inspect_paths leaves out the missing path without an error, so three paths give two entries.
  // The empty list at the end shows that the refused imports stored nothing.
  EXPECT_EQ(result.lines,
            (Lines{
                R"({"seq":0,"err":"That folder is empty. Pick the folder your course files live in."})",
                R"({"seq":1,"err":"Can't open )" + missing + R"("})",
                R"({"seq":2,"err":")" + broad + R"("})",
                R"({"seq":3,"err":")" + broad + R"("})",
                R"({"seq":4,"ok":[{"path":")" + course().string() + R"(","name":"course","isDir":true,"size":)" +
                    std::to_string(folder_size(course())) + R"(},{"path":")" + file +
                    R"(","name":"a.txt","isDir":false,"size":5}]})",
                R"({"seq":5,"bytes":"iVBORw=="})",
                R"({"seq":6,"err":"a.txt isn't a picture Ardel can read. Use a JPEG, PNG or screenshot."})",
                R"({"seq":7,"ok":[]})",
            }));
}

// A PDF is shown only once its first bytes say it is one; a file that turned into a folder
// is told in a sentence wherever it is read.
TEST_F(CatalogueCommandsTest, PdfPathAndFilesThatAreFoldersSayWhyInPlainWords) {
  put(course() / "empty.pdf", "");
  // The space after \x04 matters: without it the "a" would be read as one more hex digit of the
  // escape.
  put(course() / "essay.pdf", "PK\x03\x04 a Word file with another name");
  // The mark at the start is right and the rest is broken. The path is still given, since only the
  // mark is looked for.
  put(course() / "damaged.pdf", "%PDF-1.7\n1 0 obj << broken");
  put(course() / "moved.pdf", "%PDF-1.4");
  put(course() / "notes.txt", "notes");
  put(course() / "lab.docx", "PK");
  auto ids = import_file_ids();
  // Stops here if a file was not listed, because ids[...] below would quietly add a missing name
  // with id 0.
  ASSERT_EQ(ids.size(), 6u);
  // The swap comes after the import, so the database still lists these names as files. Each file
  // is removed first, as a folder can't be made where a file stands.
  for (const char* name : {"moved.pdf", "notes.txt", "lab.docx"}) {
    fs::remove(course() / name);
    fs::create_directories(course() / name);
  }
  // read_photo takes a path and not an id, so this one needs no import and can be a folder from
  // the start.
  fs::create_directories(outside() / "shot.png");
  const auto call = [](const std::string& command, std::int64_t id) {
    return R"({"cmd":")" + command + R"(","args":{"fileId":)" + std::to_string(id) + "}}";
  };
  const auto result = answers_of(run({
      call("pdf_path", ids["empty.pdf"]),
      call("pdf_path", ids["essay.pdf"]),
      call("pdf_path", ids["damaged.pdf"]),
      call("pdf_path", ids["moved.pdf"]),
      call("pdf_path", 99),
      call("read_text_file", ids["notes.txt"]),
      call("read_file_bytes", ids["lab.docx"]),
      R"({"cmd":"read_photo","args":{"path":")" + (outside() / "shot.png").string() + R"("}})",
  }));
  const std::string canonical = fs::canonical(course()).string();
  const auto refused = [](const std::string& text) { return nlohmann::json{{"err", text}}; };
  // With the number taken out, the whole answer can be compared, so an extra field beside "ok" or
  // "err" fails the test too.
  const auto without_seq = [&](int seq) {
    nlohmann::json answer = result.at(seq);
    answer.erase("seq");
    return answer;
  };
  EXPECT_EQ(without_seq(0), refused("empty.pdf is empty, so there's nothing to show."));
  EXPECT_EQ(
      without_seq(1),
      refused("essay.pdf isn't a PDF inside, so I can't show it. Open it from its folder to see what it is."));
  EXPECT_EQ(without_seq(2), (nlohmann::json{{"ok", canonical + "/damaged.pdf"}}));
  EXPECT_EQ(without_seq(3), refused("moved.pdf is a folder, not a file, so there's nothing to show."));
  EXPECT_EQ(without_seq(4), refused("No such file"));
  EXPECT_EQ(without_seq(5), refused("notes.txt is a folder, not a file, so there's nothing to show."));
  EXPECT_EQ(without_seq(6), refused("lab.docx is a folder, not a file, so there's nothing to show."));
  EXPECT_EQ(without_seq(7), refused("shot.png is a folder, not a picture. Pick the picture itself."));
}

// PDF readers take a file whose mark comes after some leading bytes; so does the viewer.
TEST_F(CatalogueCommandsTest, PdfPathFindsTheMarkWithinTheFirstKilobyte) {
  put(course() / "mailed.pdf", "Content-Type: application/pdf\r\n\r\n%PDF-1.4\n1 0 obj");
  // The mark starts at offset 1,020, so its fifth byte, the dash, sits at offset 1,024, one past
  // the first kilobyte. A mark cut by that limit doesn't count.
  put(course() / "far.pdf", std::string(1'020, ' ') + "%PDF-1.4");
  auto ids = import_file_ids();
  const auto result = answers_of(run({
      R"({"cmd":"pdf_path","args":{"fileId":)" + std::to_string(ids["mailed.pdf"]) + "}}",
      R"({"cmd":"pdf_path","args":{"fileId":)" + std::to_string(ids["far.pdf"]) + "}}",
  }));
  EXPECT_EQ(result.at(0).at("ok"), fs::canonical(course()).string() + "/mailed.pdf");
  EXPECT_EQ(result.at(1).at("err"),
            "far.pdf isn't a PDF inside, so I can't show it. Open it from its folder to see what it is.");
}

// Notepad's "Unicode", old Mac line ends and legacy code pages read as the text they say, in
// the viewer's lines and in a peek alike.
TEST_F(CatalogueCommandsTest, TextInOtherEncodingsReadsInTheViewerAndThePeek) {
  // The first two bytes are the UTF-16 little-endian byte-order mark. The text has both a CR LF
  // and a lone CR, and each must end a line.
  put(course() / "unicode.txt", "\xFF\xFE" + encode_text("Café ∑\r\nline two\rline three", "UTF-16LE"));
  // No mark announces this encoding, so it has to be worked out from the bytes.
  put(course() / "russian.txt",
      encode_text("Домашнее задание сдаётся в пятницу до полуночи.\r\nУдачи!", "WINDOWS-1251"));
  auto ids = import_file_ids();
  // The viewer finds a file by its id and the peek by its path, so the same two files go through
  // both ways in.
  const auto result = answers_of(run({
      R"({"cmd":"read_text_file","args":{"fileId":)" + std::to_string(ids["unicode.txt"]) + "}}",
      R"({"cmd":"read_text_file","args":{"fileId":)" + std::to_string(ids["russian.txt"]) + "}}",
      R"({"cmd":"peek_files","args":{"paths":[)" + quoted((course() / "unicode.txt").string()) + "," +
          quoted((course() / "russian.txt").string()) + "]}}",
  }));
  using nlohmann::json;
  EXPECT_EQ(result.at(0).at("ok"), (json{{"lines", {"Café ∑", "line two", "line three"}}, {"truncated", false}}));
  EXPECT_EQ(result.at(1).at("ok"), (json{{"lines", {"Домашнее задание сдаётся в пятницу до полуночи.", "Удачи!"}},
                                         {"truncated", false}}));
  // A peek gives one text instead of a list of lines, with the different line ends turned into
  // "\n".
  EXPECT_EQ(result.at(2).at("ok"),
            (json::array({
                {{"name", "unicode.txt"}, {"text", "Café ∑\nline two\nline three"}},
                {{"name", "russian.txt"}, {"text", "Домашнее задание сдаётся в пятницу до полуночи.\nУдачи!"}},
            })));
}

// What the guess used to get wrong: UTF-8 with one pasted Windows apostrophe, UTF-16 with no
// byte-order mark, Ukrainian KOI8-U and Italian Windows-1252.
TEST_F(CatalogueCommandsTest, GuessedEncodingsReadAsTheTextTheySay) {
  // The letters ґ, є and ї are in KOI8-U but not in KOI8-R, so a guess of the Russian table would
  // show other signs in their place.
  const std::string ukrainian = "Їжак шукає ґудзик під ялинкою, а її брат читає книжку про історію України.";
  const std::string italian = "Non è più possibile aprire il file: può darsi che sia stato spostato o cancellato.";
  // The é is two bytes of UTF-8, but 0x92 alone is not valid UTF-8; in Windows-1252 it is the
  // curly apostrophe. One stray byte must not spoil the é.
  put(course() / "menu.txt", "Read the caf\xC3\xA9 menu.\nIt\x92s good.");
  put(course() / "wide.txt", encode_text("Week one — read chapter 1.\nThen chapter 2.", "UTF-16LE"));
  put(course() / "ukrainian.txt", encode_text(ukrainian, "KOI8-U"));
  put(course() / "italian.txt", encode_text(italian, "WINDOWS-1252"));
  auto ids = import_file_ids();
  const auto read = [&](const std::string& name) {
    return R"({"cmd":"read_text_file","args":{"fileId":)" + std::to_string(ids[name]) + "}}";
  };
  const auto result =
      answers_of(run({read("menu.txt"), read("wide.txt"), read("ukrainian.txt"), read("italian.txt")}));
  using nlohmann::json;
  // Builds the whole expected answer. As it has no "note", comparing with it also shows that the
  // text was read without a doubt.
  const auto lines = [](std::initializer_list<std::string> texts) {
    return json{{"lines", json(texts)}, {"truncated", false}};
  };
  EXPECT_EQ(result.at(0).at("ok"), lines({"Read the café menu.", "It’s good."}));
  EXPECT_EQ(result.at(1).at("ok"), lines({"Week one — read chapter 1.", "Then chapter 2."}));
  EXPECT_EQ(result.at(2).at("ok"), lines({ukrainian}));
  // Four letters past ASCII are too few to be sure of a code page: the viewer says so, as the
  // AI's text does.
  json doubted = lines({italian});
  // The text itself is still read rightly. The note is added beside the lines and does not replace
  // them.
  doubted["note"] = "This file's characters may be read wrongly: save it as UTF-8";
  EXPECT_EQ(result.at(3).at("ok"), doubted);
}

// A text whose characters may be read wrongly says so beside its lines, as the AI's text
// does; a text read for sure answers its lines alone.
TEST_F(CatalogueCommandsTest, ATextReadWithADoubtSaysSo) {
  const std::string french = "Le préprocesseur lit le fichier à côté de l'éditeur; ça évite une étape.";
  put(course() / "dos.txt", encode_text(french, "CP850"));
  put(course() / "sure.txt", "Read the caf\xC3\xA9 menu.");
  auto ids = import_file_ids();
  const auto read = [&](const std::string& name) {
    return R"({"cmd":"read_text_file","args":{"fileId":)" + std::to_string(ids[name]) + "}}";
  };
  const auto result = answers_of(run({read("dos.txt"), read("sure.txt")}));
  EXPECT_EQ(result.at(0).at("ok").at("note"), "This file's characters may be read wrongly: save it as UTF-8");
  // Only the number of lines is checked for the doubtful file, so the test doesn't depend on which
  // code page was guessed.
  EXPECT_EQ(result.at(0).at("ok").at("lines").size(), 1U);
  EXPECT_EQ(result.at(1).at("ok"), (nlohmann::json{{"lines", {"Read the café menu."}}, {"truncated", false}}));
}

// Past the file limit the walk keeps shallower files and documents, and the import and the
// rescan name what they left out: files at the limit, folders too deep, unreadable names.
TEST_F(CatalogueCommandsTest, ImportAndRescanNameTheFoldersTheyPassedOver) {
  put(course() / "Syllabus.pdf", "%PDF-1.4");
  for (int week = 1; week <= 12; ++week)
    put(course() / ("week" + std::string(week < 10 ? "0" : "") + std::to_string(week)) / "notes.pdf", "%PDF-1.4");
  // These files alone pass the limit of 2,000, so some of them must be left out whatever else is
  // kept.
  for (int run = 0; run < 2'500; ++run) put(course() / "lab-data" / ("run" + std::to_string(run) + ".csv"), "1,2");
  // Counting from the course folder, lab1, src, main and java are the four folders read. edu is
  // the fifth, so the notice names it and not the course folder below it.
  put(course() / "lab1/src/main/java/edu/course/Main.java", "class Main {}");
  // The byte E9 is é in Latin-1 but not valid UTF-8 here, so the name can't be read. The file
  // beside it in the same folder must still be kept.
  put(course() / "old/caf\xE9 latin1.txt", "menu");
  put(course() / "old/readme.txt", "kept");
  const auto imported = answers_of(run({
      R"({"cmd":"import_course","args":{"folder":")" + course().string() + R"("}})",
      R"({"cmd":"list_files","args":{"courseId":1}})",
      R"({"cmd":"rescan_course","args":{"courseId":1}})",
  }));
  const auto& reply = imported.at(0).at("ok");
  // The count is held at the limit: 14 documents and 1,986 of the 2,500 CSV files.
  EXPECT_EQ(reply.at("course").at("fileCount"), 2'000);
  EXPECT_EQ(reply.at("truncated"), true);
  EXPECT_EQ(reply.at("leftOut"), nlohmann::json::array({"lab-data"}));
  EXPECT_EQ(reply.at("tooDeep"), nlohmann::json::array({"lab1/src/main/java/edu"}));
  EXPECT_EQ(reply.at("unreadableNames"), nlohmann::json::array({"old"}));
  // The notice has a sentence for each of the three lists, in the order left out, too deep,
  // unreadable.
  EXPECT_EQ(reply.at("scanNotice"),
            "I left out files in lab-data. I don't read more than 4 folders down, so I skipped "
            "lab1/src/main/java/edu. Some file names in old aren't readable, so I left those files out.");
  // Drops the CSV files from the list, so what is left shows whether the documents were kept when
  // the limit was reached.
  std::vector<std::string> documents;
  for (const auto& file : imported.at(1).at("ok"))
    if (file.at("kind") != "text" || file.at("ext") != "csv") documents.push_back(file.at("relPath"));
  EXPECT_EQ(documents.size(), 14u);  // the syllabus, twelve weeks' notes, old/readme.txt
  EXPECT_NE(std::find(documents.begin(), documents.end(), "week12/notes.pdf"), documents.end());
  EXPECT_NE(std::find(documents.begin(), documents.end(), "old/readme.txt"), documents.end());

  const auto& rescanned = imported.at(2).at("ok");
  EXPECT_EQ(rescanned.at("fileCount"), 2'000);
  EXPECT_EQ(rescanned.at("truncated"), true);
  // The rescan walks the same unchanged folder, so it must choose and report just as the import
  // did.
  EXPECT_EQ(rescanned.at("leftOut"), reply.at("leftOut"));
  EXPECT_EQ(rescanned.at("tooDeep"), reply.at("tooDeep"));
  EXPECT_EQ(rescanned.at("unreadableNames"), reply.at("unreadableNames"));
  EXPECT_EQ(rescanned.at("scanNotice"), reply.at("scanNotice"));
}

// The files inside the fourth folder down are read, the fifth folder is not, and the notice
// says so.
TEST_F(CatalogueCommandsTest, TheDepthNoticeSaysHowFarDownTheScanReads) {
  put(course() / "a/b/c/d/e.txt", "read");
  // This folder "e" is the fifth one down and sits beside the file e.txt, so the two sides of the
  // limit are tested in one place.
  put(course() / "a/b/c/d/e/f.txt", "skipped");
  const auto answers = answers_of(run({
      R"({"cmd":"import_course","args":{"folder":")" + course().string() + R"("}})",
      R"({"cmd":"list_files","args":{"courseId":1}})",
  }));
  // With nothing left out and no unreadable name, the notice is the depth sentence alone.
  EXPECT_EQ(answers.at(0).at("ok").at("scanNotice"),
            "I don't read more than 4 folders down, so I skipped a/b/c/d/e.");
  std::vector<std::string> paths;
  for (const auto& file : answers.at(1).at("ok")) paths.push_back(file.at("relPath"));
  EXPECT_EQ(paths, std::vector<std::string>{"a/b/c/d/e.txt"});
}

// A folder whose every file is passed over is not called empty: the refusal says what was
// passed over, and nothing is stored or allowed.
TEST_F(CatalogueCommandsTest, AFolderWhoseFilesAreAllPassedOverSaysWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string refusal;
  };
  const std::string head = "I couldn't add any files from that folder. ";
  const std::string unreadable =
      head + "Some file names in the course folder aren't readable, so I left those files out.";
  // In the first case the notice stops at the fifth folder on each path, so it names a/b/c/d/x and
  // not the y inside it. In the other two the unreadable name lies directly in the course folder,
  // so the notice speaks of "the course folder" instead of giving a path.
  const Case cases[] = {
      {"every file too deep",
       {"a/b/c/d/e/f.txt", "a/b/c/d/x/y/z.pdf"},
       head + "I don't read more than 4 folders down, so I skipped a/b/c/d/e and a/b/c/d/x."},
      {"no name in UTF-8", {"caf\xE9.txt", "r\xE9sum\xE9.pdf"}, unreadable},
      {"one folder whose name is not UTF-8",
       {"Sem\xE9ster/notes.txt", "Sem\xE9ster/week 1/slides.pdf"},
       unreadable},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The number gives each case a folder of its own. The home is shared, so a course stored by
    // mistake would also show in the later cases' lists.
    const fs::path folder = home().root() / ("passed over " + std::to_string(++n));
    for (const std::string& file : c.files) put(folder / file, "text");
    const auto result = run({
        R"({"cmd":"import_course","args":{"folder":")" + folder.string() + R"("}})",
        R"({"cmd":"list_courses"})",
    });
    // Exactly two lines are expected, so a line that allows the folder would fail the test as
    // well. dump() adds the quotes and escapes the refusal as JSON text.
    EXPECT_EQ(result.lines,
              (Lines{R"({"seq":0,"err":)" + nlohmann::json(c.refusal).dump() + "}", R"({"seq":1,"ok":[]})"}))
        << c.name;
  }
}

TEST_F(CatalogueCommandsTest, PeeksAtPickedFilesOnTheBlockingPool) {
  std::vector<std::string> paths;
  paths.reserve(8);
  // Eight files are picked, two more than the answer holds, and each text carries its number so
  // that a mix-up would show.
  for (int i = 0; i < 8; ++i)
    paths.push_back(put(course() / ("n" + std::to_string(i) + ".txt"), "text " + std::to_string(i)).string());
  std::string list;
  for (const auto& p : paths) list += (list.empty() ? "" : ",") + quoted(p);
  const auto result = run({R"({"cmd":"peek_files","args":{"paths":[)" + list + "]}}"});
  std::string peeks;
  // Only the first six paths are answered, from n0.txt to n5.txt, in the order they were given and
  // with no error for the other two.
  for (int i = 0; i < 6; ++i)
    peeks += std::string(i ? "," : "") + R"({"name":"n)" + std::to_string(i) + R"(.txt","text":"text )" +
             std::to_string(i) + R"("})";
  EXPECT_EQ(result.lines, Lines{R"({"seq":0,"ok":[)" + peeks + "]}"});
}

// A FIFO where a file was is refused at once: opening it must not wait for a writer.
TEST_F(CatalogueCommandsTest, FifosWhereFilesWereAreRefusedWithoutBlocking) {
  const fs::path text = put(course() / "a.txt", "hello");
  const auto imported = run({R"({"cmd":"import_course","args":{"folder":")" + course().string() + R"("}})"});
  // The two lines are the allowed folder and the import's answer. Stopping here makes sure that
  // file 1 exists before it is swapped.
  ASSERT_EQ(imported.lines.size(), 2u);
  const fs::path picture = outside() / "shot.png";
  // The file has to go first, because mkfifo fails when the name is taken.
  fs::remove(text);
  ASSERT_EQ(::mkfifo(text.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
  // Nothing ever writes to either FIFO, so an open that waits would hang the whole test instead of
  // failing it.
  const auto result = run({
      R"({"cmd":"read_text_file","args":{"fileId":1}})",
      R"({"cmd":"read_photo","args":{"path":")" + picture.string() + R"("}})",
  });
  // A file of the course is named by its full resolved path and a photo by its name alone.
  // Resolving the path for the expected text doesn't open the FIFO, so it can't block.
  EXPECT_EQ(result.lines,
            (Lines{
                R"({"shell":"allow_asset_folder","path":")" + fs::canonical(course()).string() + R"("})",
                R"({"seq":0,"err":"Can't open )" + fs::canonical(text).string() + R"(: Not a regular file"})",
                R"({"seq":1,"err":"Can't read shot.png: Not a regular file"})",
            }));
}

}  // namespace
}  // namespace ardel::testing
