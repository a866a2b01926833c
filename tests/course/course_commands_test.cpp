// The course commands through the headless runner, with the scripted AI component.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "files/document_fixtures.hpp"
#include "files/files.hpp"
#include "invoke/invoke_session.hpp"
#include "invoke/run_invoke.hpp"
#include "reading_fixture.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;

class CourseCommandsTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so the folder path is ready. The course starts
  // with one syllabus and one assignment folder, hw1, which is where the counts of one in the
  // tests come from.
  CourseCommandsTest() {
    fs::create_directories(folder / "hw1");
    std::ofstream(folder / "Syllabus.txt") << "Calculus: limits, then derivatives.";
    std::ofstream(folder / "hw1" / "brief.txt") << "Write about limits.";
  }

  // The delay holds back the component's reply to the syllabus, which keeps a reading unfinished
  // for a known time.
  static Json syllabus_rule(int delay_ms) {
    Json rule = reading_rule("readSyllabus", calculus_syllabus("2025-03-01"));
    rule["delayMs"] = delay_ms;
    return rule;
  }
  //! A runner signed in through the stand-in, with the course imported as course 1.
  std::unique_ptr<InvokeSession> signed_in_session(int syllabus_delay_ms) {
    standin = std::make_unique<StandIn>(
        home, Json{{"rules",
                    {{{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}},
                     {{"method", "account"}, {"result", {{"email", "sam@example.org"}}}},
                     syllabus_rule(syllabus_delay_ms),
                     reading_rule("readAssignment", assignment_reading("An essay", "Essay"))}}});
    auto session = std::make_unique<InvokeSession>(std::vector<std::string>{
        "--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
    EXPECT_TRUE(session->started());
    // Each command is awaited before the next is sent. The home is new, so this first import gets
    // id 1, the number the other helpers use as a literal.
    const int imported = session->send({{"cmd", "import_course"}, {"args", {{"folder", folder.string()}}}});
    EXPECT_TRUE(session->answer(imported).value().contains("ok"));
    const int verified =
        session->send({{"cmd", "account_verify"}, {"args", {{"email", "sam@example.org"}, {"code", "1"}}}});
    EXPECT_TRUE(session->answer(verified).value().contains("ok"));
    return session;
  }
  //! The reading's report after the course folder, changed by the test, is scanned again.
  Json report_after_rescan() {
    auto session = signed_in_session(0);
    // The rescan's answer is awaited before the reading is sent, so the reading works from a
    // finished catalogue.
    const int rescanned = session->send({{"cmd", "rescan_course"}, {"args", {{"courseId", 1}}}});
    EXPECT_TRUE(session->answer(rescanned).value().contains("ok"));
    const int read = session->send(read_call(false));
    return session->answer(read).value().at("ok");
  }
  std::size_t reads_sent() const {
    std::size_t reads = 0;
    for (const Json& request : standin->requests())
      if (request["method"] == "readSyllabus" || request["method"] == "readAssignment") ++reads;
    return reads;
  }
  // Picks the progress payloads in the order they were printed. The default value lets lines
  // without an event, such as answers, pass through without throwing.
  static std::vector<Json> progress_events(const std::vector<Json>& lines) {
    std::vector<Json> events;
    for (const Json& line : lines)
      if (line.value("event", "") == "read-progress") events.push_back(line["payload"]);
    return events;
  }
  static Json read_call(bool force) {
    return {{"cmd", "read_course"}, {"args", {{"courseId", 1}, {"force", force}}}};
  }

  TempHome home;
  fs::path folder = home.root() / "MATH 101 Calculus";
  std::unique_ptr<StandIn> standin;
};

// Three readings in one session: a first one, a repeat with nothing changed, and a forced one.
TEST_F(CourseCommandsTest, ReadsACourseWithProgressEventsAndSendsNothingTheSecondTime) {
  auto session = signed_in_session(0);
  const int first = session->send(read_call(false));
  const auto report = session->answer(first).value();
  // The whole answer is compared, so an added, missing or renamed field fails here. The sequence
  // number must be the one the call was given.
  EXPECT_EQ(report, Json({{"seq", first},
                          {"ok",
                           {{"units", 1},
                            {"assessments", 1},
                            {"assignmentsRead", 1},
                            {"skipped", 0},
                            {"problems", Json::array()},
                            {"notes", Json::array()}}}}));
  // The total of 2 is the syllabus plus hw1. `done` counts the steps finished before the one named
  // by the label, so it runs 0, 1, and reaches 2 only in the closing event.
  EXPECT_EQ(progress_events(session->seen()),
            (std::vector<Json>{{{"courseId", 1}, {"label", "Reading the syllabus"}, {"done", 0}, {"total", 2}},
                               {{"courseId", 1}, {"label", "Reading hw1"}, {"done", 1}, {"total", 2}},
                               {{"courseId", 1}, {"label", "Done"}, {"done", 2}, {"total", 2}}}));
  const std::size_t sent = reads_sent();
  EXPECT_EQ(sent, 2u);

  const int again = session->send(read_call(false));
  // Unchanged files are not read again, so the assignment count is zero and the number of requests
  // stays the same.
  EXPECT_EQ(session->answer(again).value()["ok"]["assignmentsRead"], 0);
  EXPECT_EQ(reads_sent(), sent);
  const int forced = session->send(read_call(true));
  EXPECT_EQ(session->answer(forced).value()["ok"]["assignmentsRead"], 1);
  // Forcing sends both the syllabus and the assignment again, taking the requests from 2 to 4.
  EXPECT_EQ(reads_sent(), sent + 2);

  // Shows that the readings were stored: the title comes from the syllabus reply and the summary
  // from the assignment reply.
  const int model = session->send({{"cmd", "course_model"}, {"args", {{"courseId", 1}}}});
  const auto answered = session->answer(model).value();
  EXPECT_EQ(answered.at("ok").at("title"), "Calculus") << answered;
  EXPECT_EQ(answered.at("ok").at("assignments").at(0).at("summary"), "An essay") << answered;
  EXPECT_EQ(session->finish(), 0);

  // Opened only after the runner has finished, so the ledger is read when nothing more will be
  // written to it.
  auto database = db::open_app_database(db::app_data_folder().value()).value();
  const auto calls = database.lock()->query_value<std::int64_t>(
      "SELECT count(*) FROM model_calls WHERE route = 'reader' AND purpose = 'ingest'");
  // Two calls from the first reading, none from the second and two from the forced one.
  EXPECT_EQ(calls, 4);
}

// A Word file that cannot be read is named in the report with why, never passed over.
TEST_F(CourseCommandsTest, UnreadableWordFilesAreNamedInTheReportWithWhy) {
  // Keys are the names of crafted files, and values are the exact reasons expected after the
  // file's path.
  const std::map<std::string, std::string> unreadable = {
      {"bad_crc", "Couldn't read this .docx: the file is damaged (CRC error)"},
      {"body_not_utf8", "The document body is not valid UTF-8 text."},
      {"document_type", "Couldn't read this .docx: document type declarations are not allowed"},
      {"nested_tables", "Couldn't read this .docx: its content is nested too deeply"},
      {"text_run_bomb", "Couldn't read this .docx: a run of text in it is too long"}};
  std::set<std::string> expected;
  for (const auto& crafted : crafted_docx_files(16 << 20, 1 << 10)) {
    const auto reason = unreadable.find(crafted.name);
    // The generator also makes files that are not in the table; those are left out of the course.
    if (reason == unreadable.end()) continue;
    // A folder for each file makes each one a separate assignment, so the number skipped can be
    // compared with the size of the table.
    fs::create_directories(folder / crafted.name);
    crafted.write(folder / crafted.name / "paper.docx");
    expected.insert(crafted.name + "/paper.docx: " + reason->second);
  }
  const Json report = report_after_rescan();
  const auto problems = report.at("problems").get<std::vector<std::string>>();
  EXPECT_EQ(std::set<std::string>(problems.begin(), problems.end()), expected) << report;
  // The set above ignores order but would also hide a problem listed twice; comparing the sizes
  // catches that.
  EXPECT_EQ(problems.size(), expected.size()) << report;
  // hw1 is still read beside the damaged files.
  EXPECT_EQ(report.at("assignmentsRead"), 1) << report;
  // Compared with the table and not with the files found, so a crafted file that is no longer
  // generated makes the test fail instead of quietly shrinking it.
  EXPECT_EQ(report.at("skipped"), unreadable.size()) << report;
}

// A file of a kind the program reads that it could not read is named with why, whatever
// kept it from being read; one of a kind it does not read is not, however large.
TEST_F(CourseCommandsTest, FilesOfAKindThatIsReadButTooLargeAreNamedInTheReport) {
  fs::create_directories(folder / "photos");
  // Every file is one byte over the limit, so size alone cannot explain why some are named and
  // others are not: only the docx, pdf, txt and md files are expected below.
  for (const char* name : {"album.docx", "scans.pdf", "log.txt", "notes.md", "old.doc", "film.mp4", "big.png"})
    write_sparse_file(folder / "photos" / name, kMaxDocumentFileBytes + 1);
  // A small file of a kind that is not read stays out of the report as well, so that silence does
  // not depend on size.
  std::ofstream(folder / "photos" / "small.doc") << "old";
  const Json report = report_after_rescan();
  const auto problems = report.at("problems").get<std::vector<std::string>>();
  const std::string why = ": Too large to read (over 60 MB).";
  EXPECT_EQ(std::set<std::string>(problems.begin(), problems.end()),
            (std::set<std::string>{"photos/album.docx" + why, "photos/log.txt" + why, "photos/notes.md" + why,
                                   "photos/scans.pdf" + why}))
      << report;
  EXPECT_EQ(problems.size(), 4u) << report;
  // Only hw1 counts as read; the photos folder adds nothing to the number.
  EXPECT_EQ(report.at("assignmentsRead"), 1) << report;
}

// A Word file crafted to take gigabytes and minutes (a 1 MiB equation separator between
// 10,000 empty parts) is read within the reading helper's limits, and the rest of the
// course with it.
TEST_F(CourseCommandsTest, ACraftedWordFileLeavesTheRestOfTheCourseRead) {
  const auto constructs = crafted_docx_constructs();
  const auto crafted = std::find_if(constructs.begin(), constructs.end(),
                                    [](const auto& file) { return file.name == "separator_delimiter"; });
  // Stops the test if the construct's name has changed, because the iterator is dereferenced
  // below.
  ASSERT_NE(crafted, constructs.end());
  fs::create_directories(folder / "hw2");
  crafted->write(folder / "hw2" / "paper.docx");
  const Json report = report_after_rescan();
  EXPECT_EQ(report.at("problems"), Json::array()) << report;
  // Both hw1 and the crafted hw2 are read, so the file is not merely tolerated but gives usable
  // text.
  EXPECT_EQ(report.at("assignmentsRead"), 2) << report;
  EXPECT_EQ(report.at("skipped"), 0) << report;
}

// A doubtful encoding is a warning and not a failure: the text is still used, so the file appears
// under problems while nothing is counted as skipped.
TEST_F(CourseCommandsTest, TextsWhoseEncodingIsUnsureAreReadAndNamedInTheReport) {
  fs::create_directories(folder / "hw9");
  // The byte E9 is an accented e in Latin-1, but in UTF-8 it opens a three-byte sequence, and the
  // space after it cannot continue one.
  std::ofstream(folder / "hw9" / "notes.txt", std::ios::binary) << "Caf\xE9 at 9, room 4.\n";
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the "e" of "es" would become part of the second escape.
  std::ofstream(folder / "Syllabus.txt", std::ios::binary) << "Calculus: limits, then d\xE9"
                                                              "riv\xE9"
                                                              "es.";
  const Json report = report_after_rescan();
  const auto problems = report.at("problems").get<std::vector<std::string>>();
  const std::string doubt = ": This file's characters may be read wrongly: save it as UTF-8";
  // A vector is compared here, so order matters too: the assignment's file comes before the
  // syllabus. brief.txt is plain ASCII, which is valid UTF-8, and is not listed.
  EXPECT_EQ(problems, (std::vector<std::string>{"hw9/notes.txt" + doubt, "Syllabus.txt" + doubt})) << report;
  EXPECT_EQ(report.at("skipped"), 0) << report;
}

TEST_F(CourseCommandsTest, ASynchronousCommandAnswersWhileAReadingWaits) {
  // The syllabus reply takes 1.5 seconds, long enough for the second command to arrive while the
  // reading is still waiting.
  auto session = signed_in_session(1500);
  const int reading = session->send(read_call(false));
  const int listing = session->send({{"cmd", "list_courses"}});
  std::optional<int> first_answered;
  // Progress events carry no sequence number, so they are passed over until the first real answer.
  // If the output ends before one comes, the optional stays empty and the comparison below fails.
  while (auto line = session->next()) {
    if (line->contains("seq")) {
      first_answered = (*line)["seq"].get<int>();
      break;
    }
  }
  EXPECT_EQ(first_answered, listing);
  // The delayed reading must still complete; being overtaken does not cancel it.
  EXPECT_TRUE(session->answer(reading).value().contains("ok"));
}

// Answers are compared as raw text, so key order and spacing are checked along with the content.
TEST_F(CourseCommandsTest, RefusalsAnswerTheirKindsAndTexts) {
  // Each pair is a call and the exact text of its error, where an empty text stands for a
  // successful null. The two edit_unit calls use the same absent id: the blank title is refused
  // first, which shows that the name is checked before the unit is looked up. The refused preview
  // answers a bare string and not an object with a kind.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"cmd", "delete_assessment"}, {"args", {{"id", 5}}}},
       R"({"kind":"not_found","message":"No such assessment"})"},
      {{{"cmd", "edit_unit"},
        {"args",
         {{"edit",
           {{"id", 3}, {"title", " \t"}, {"starts", nullptr}, {"ends", nullptr}, {"concepts", Json::array()}}}}}},
       R"({"kind":"bad_request","message":"Give the unit a name."})"},
      {{{"cmd", "edit_unit"},
        {"args",
         {{"edit",
           {{"id", 3},
            {"title", "Limits"},
            {"starts", nullptr},
            {"ends", nullptr},
            {"concepts", Json::array()}}}}}},
       R"({"kind":"not_found","message":"No such unit"})"},
      {{{"cmd", "edit_assessment"},
        {"args",
         {{"edit",
           {{"courseId", 1},
            {"title", "Quiz"},
            {"kind", "quiz"},
            {"due", nullptr},
            {"weight", nullptr},
            {"assignmentId", 9}}}}}},
       R"({"kind":"not_found","message":"No such assignment"})"},
      {{{"cmd", "read_file_bytes"}, {"args", {{"fileId", 2}}}}, R"("brief.txt can't be previewed here")"},
      {{{"cmd", "generate_lesson"}, {"args", {{"courseId", 1}, {"topic", "  "}}}},
       R"({"kind":"bad_request","message":"Say what the lesson should be about."})"},
      {{{"cmd", "get_lesson"}, {"args", {{"id", "l1"}}}}, ""},
      {{{"cmd", "course_doodles"}, {"args", {{"courseId", 1}}}}, ""},
  };
  // The import takes sequence number 0, so the case at index i is answered under i + 1.
  std::string input = Json{{"cmd", "import_course"}, {"args", {{"folder", folder.string()}}}}.dump() + "\n";
  for (const auto& [call, expected] : cases) input += call.dump() + "\n";
  const auto run = run_invoke(home, input, {"--credential-store", "memory"});
  // Refused commands do not make the runner itself fail; its exit status is still zero.
  ASSERT_EQ(run.status, 0) << run.errors;
  std::map<std::size_t, std::string> answers;  // asynchronous ones answer last
  for (const std::string& line : run.lines)
    if (const Json parsed = Json::parse(line); parsed.contains("seq"))
      answers[parsed["seq"].get<std::size_t>()] = line;
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const auto& [call, expected] = cases[index];
    const std::string seq = std::to_string(index + 1);
    const std::string answer = expected.empty() ? R"({"seq":)" + seq + R"(,"ok":null})"
                                                : R"({"seq":)" + seq + R"(,"err":)" + expected + "}";
    // Indexing the map yields an empty string for a sequence number that was never answered, so a
    // lost answer fails as a mismatch for its own call.
    EXPECT_EQ(answers[index + 1], answer) << call;
  }
}

}  // namespace
}  // namespace ardel::testing
