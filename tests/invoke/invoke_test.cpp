/*
 * Feeds the runner whole inputs and compares its output lines, exit status and error text, from
 * line parsing to damaged databases and bad options. The damage tests build a database, spoil
 * pages of the closed file, start the runner and look for the copy it kept beside the file; the
 * expected sentence is made from that copy's path. The database has to be closed before its bytes
 * are touched, so it lives in an inner scope or a helper function. Answers carry the number of
 * their input line, while shell effects printed at setup carry none, so several tests compare only
 * the last line.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "db/db.hpp"
#include "invoke/input_line.hpp"
#include "records/records.hpp"
#include "run_invoke.hpp"
#include "support/damaged_database.hpp"
#include "support/db_fixture.hpp"

namespace ardel::testing {
namespace {

using Lines = std::vector<std::string>;

// The label becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique. An empty `output` means the runner prints nothing at all.
struct RunCase {
  std::string label;
  std::string input;
  Lines output;
};

class InvokeLines : public ::testing::TestWithParam<RunCase> {};

TEST_P(InvokeLines, PrintsOneLinePerAnswerAndExitsWhenInputEnds) {
  TempHome home;
  const InvokeRun run = run_invoke(home, GetParam().input);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.lines, GetParam().output);
}

// Names are matched exactly: the trailing space in the second one is kept, hence the two spaces in
// its error. In the last case the blank line takes number 1 without an answer, so the numbers run
// 0, 2, 3, 4. Bad base64 is reported before the unknown name "x" is, and the final "[1]" is read
// although no newline ends it.
INSTANTIATE_TEST_SUITE_P(Runs, InvokeLines,
                         ::testing::Values(RunCase{"no_input", "", {}},
                                           RunCase{"names_as_sent",
                                                   "{\"cmd\":\"List_courses\",\"args\":{}}\n{\"cmd\":\"list_"
                                                   "courses \"}\n{\"cmd\":\"\",\"bytes\":\"AAE=\"}\n",
                                                   {R"({"seq":0,"err":"Command List_courses not found"})",
                                                    R"({"seq":1,"err":"Command list_courses  not found"})",
                                                    R"({"seq":2,"err":"Command  not found"})"}},
                                           RunCase{
                                               "unusable_lines_and_blank_lines_keep_their_numbers",
                                               "not json\n\n{\"args\":{}}\n{\"cmd\":\"x\",\"bytes\":\"!!\"}\n[1]",
                                               {R"({"seq":0,"err":"input line is not a JSON object"})",
                                                R"({"seq":2,"err":"input line has no \"cmd\" text"})",
                                                R"({"seq":3,"err":"input line's \"bytes\" is not base64 text"})",
                                                R"({"seq":4,"err":"input line is not a JSON object"})"}}),
                         [](const auto& test_case) { return test_case.param.label; });

// nested(3) gives "[[[]]]": as many levels as `depth`, with nothing inside.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Lines too deep or too long are refused with a text, and the runner reads on.
TEST(Invoke, RefusesLinesNestingTooDeepOrTooLong) {
  TempHome home;
  const std::string refused_deep = "input line is refused: nesting deeper than 256 levels";
  std::string input;
  input += R"({"cmd":"list_courses","args":{"x":)" + nested(50'000) + "}}\n";
  input += R"({"cmd":"send_feedback","args":{"kind":"bug","text":"t","meta":)" + nested(100'000) + "}}\n";
  // The line's own object and `args` are two levels, so these brackets bring the total to exactly
  // kMaxJsonDepth, the deepest line still accepted.
  input += R"({"cmd":"list_courses","args":{"x":)" + nested(kMaxJsonDepth - 2) + "}}\n";
  // The value alone is as long as the limit, so the text around it pushes the line over. It is
  // flat, so only its length can be the reason for refusal.
  input += R"({"cmd":"list_courses","args":{"x":")" + std::string(invoke::kMaxLineBytes, 'a') + "\"}}\n";
  // This line is neither an object nor closed, yet the depth refusal is expected: depth is
  // reported ahead of the other complaints.
  input += std::string(50'000, '[') + "\n";
  // A plain call at the end shows that the runner found the start of the next line after each
  // refusal.
  input += R"({"cmd":"list_courses"})"
           "\n";
  const InvokeRun run = run_invoke(home, input);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.lines, (Lines{
                           R"({"seq":0,"err":")" + refused_deep + R"("})",
                           R"({"seq":1,"err":")" + refused_deep + R"("})",
                           R"({"seq":2,"ok":[]})",
                           R"({"seq":3,"err":"input line is longer than 64 MiB"})",
                           R"({"seq":4,"err":")" + refused_deep + R"("})",
                           R"({"seq":5,"ok":[]})",
                       }));
}

TEST(Invoke, SetupAllowsEveryCourseFolderAsAShellEffect) {
  TempHome home;
  {
    // The inner scope closes the database before the runner opens the same file.
    db::Database database = open_fresh(home);
    database.lock()->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/courses/bio \"1\"')");
  }
  const InvokeRun run = run_invoke(home, "");
  EXPECT_EQ(run.status, 0) << run.errors;
  // The input is empty, so this line comes from setup alone and has no number. The quotes in the
  // folder name check that the path is escaped as JSON.
  EXPECT_EQ(run.lines, Lines{R"({"shell":"allow_asset_folder","path":"/courses/bio \"1\""})"});
}

// A database damaged on disk is found when it opens; a command that would write answers
// the plain sentence, and the file stays as it was.
TEST(Invoke, ADamagedDatabaseIsWrittenNoMore) {
  TempHome home;
  {
    db::Database database = open_fresh(home);
    auto guard = database.lock();
    guard->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/courses/bio')");
    guard->execute("INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab', 'Lab')");
    // The filler makes the file large enough to have a middle page to damage.
    fill_with_rows(*guard);
  }
  const auto file = home.data_dir() / db::kDatabaseFileName;
  damage_middle_page(file);
  // Taken after the damage and before the run, so the last check catches any byte the runner
  // changes.
  const std::string damaged = bytes_of(file);

  const InvokeRun run = run_invoke(
      home, R"({"cmd":"add_milestone","args":{"assignmentId":1,"milestone":{"title":"Read","detail":"",)"
            R"("doneWhen":"Read it","kind":"build","concepts":[]}}})"
            "\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto copies = damaged_copies_beside(file);
  ASSERT_EQ(copies.size(), 1u);
  const std::string told = db::damaged_database_message(copies[0]);
  ASSERT_FALSE(run.lines.empty());
  // Only the last line is compared, because the course may bring a shell effect line ahead of the
  // answer.
  EXPECT_EQ(run.lines.back(), R"({"seq":0,"err":{"kind":"server","message":")" + told + R"("}})");
  EXPECT_EQ(bytes_of(file), damaged);
}

// A catalogue with one course and its assignment, beside a table big enough for pages in
// the middle; answers the database file.
std::filesystem::path catalogue_with_filler(const TempHome& home) {
  // Both the guard and the database are destroyed on return, guard first, so callers get the path
  // of a closed file. The database is fresh, so the course and the assignment both get id 1, which
  // the calls rely on.
  db::Database database = open_fresh(home);
  auto guard = database.lock();
  guard->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/courses/bio')");
  guard->execute("INSERT INTO assignments (course_id, name, folder) VALUES (1, 'Lab', 'Lab')");
  fill_with_rows(*guard);
  return home.data_dir() / db::kDatabaseFileName;
}

// `told` is pasted in unescaped, so this works only for a sentence without characters that JSON
// must escape.
std::string told_line(int seq, const std::string& told) {
  return R"({"seq":)" + std::to_string(seq) + R"(,"err":{"kind":"server","message":")" + told + R"("}})";
}

// Ends with its own newline, so it can be the whole input or be appended after other lines.
// Assignment 1 is the one catalogue_with_filler() adds.
const std::string kAddMilestone =
    R"({"cmd":"add_milestone","args":{"assignmentId":1,"milestone":{"title":"Read","detail":"",)"
    R"("doneWhen":"Read it","kind":"build","concepts":[]}}})"
    "\n";

// Damage in the courses table still starts: the list of courses answers the sentence that
// names the copy, what lies elsewhere still reads, and nothing is written.
TEST(Invoke, ADamagedCoursesTableStillStartsAndSaysSo) {
  TempHome home;
  const auto file = catalogue_with_filler(home);
  damage_table_page(file, "courses");
  const std::string damaged = bytes_of(file);

  const InvokeRun run = run_invoke(
      home, "{\"cmd\":\"list_courses\"}\n{\"cmd\":\"assignment_setup\",\"args\":{\"assignmentId\":1}}\n" +
                kAddMilestone);
  EXPECT_EQ(run.status, 0) << run.errors;
  const auto copies = damaged_copies_beside(file);
  ASSERT_EQ(copies.size(), 1u);
  const std::string told = db::damaged_database_message(copies[0]);
  // All lines can be compared here: with the courses unreadable, no shell effect is expected for
  // the Biology folder. list_courses answers the sentence as a plain string, while add_milestone
  // wraps it in a kind and a message.
  EXPECT_EQ(run.lines,
            (Lines{R"({"seq":0,"err":")" + told + R"("})", R"({"seq":1,"ok":null})", told_line(2, told)}));
  EXPECT_EQ(bytes_of(copies[0]), damaged);
  EXPECT_EQ(bytes_of(file), damaged);
}

// Tells whether a file was replaced by another one, even if name and content are the same. Answers
// 0 when the file can't be read by stat.
ino_t inode_of(const std::filesystem::path& file) {
  struct stat facts {};
  return ::stat(file.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

// Later starts on the same damage keep no further copy and name the one kept; new damage
// gets a copy of its own.
TEST(Invoke, OneCopyIsKeptPerDamage) {
  TempHome home;
  const auto file = catalogue_with_filler(home);
  damage_middle_page(file);

  std::vector<std::filesystem::path> copies;
  ino_t first = 0;
  for (int start = 0; start < 3; ++start) {
    const InvokeRun run = run_invoke(home, kAddMilestone);
    EXPECT_EQ(run.status, 0) << run.errors;
    copies = damaged_copies_beside(file);
    ASSERT_EQ(copies.size(), 1u) << "start " << start;
    // The first start makes the copy and sets the inode that the two later starts must still find.
    if (start == 0) first = inode_of(copies[0]);
    EXPECT_EQ(inode_of(copies[0]), first) << "the copy was written again at start " << start;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), told_line(0, db::damaged_database_message(copies[0])));
  }

  // Changing another page makes the file's bytes differ from those of the kept copy, which is what
  // should bring a second copy.
  overwrite_page(file, 2);
  const InvokeRun later = run_invoke(home, kAddMilestone);
  EXPECT_EQ(later.status, 0) << later.errors;
  const auto now_kept = damaged_copies_beside(file);
  ASSERT_EQ(now_kept.size(), 2u);
  // The order in which copies are listed is not relied on: the new one is whichever is not the
  // copy kept earlier.
  const auto fresh = now_kept[0] == copies[0] ? now_kept[1] : now_kept[0];
  EXPECT_EQ(bytes_of(fresh), bytes_of(file));
  ASSERT_FALSE(later.lines.empty());
  EXPECT_EQ(later.lines.back(), told_line(0, db::damaged_database_message(fresh)));
}

// Programs started while this lives cannot write a file past `bytes`, as on a full disk:
// the signal such a write raises is ignored, so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    // Only the soft limit is lowered, and never above the hard one, which setrlimit would refuse.
    // The hard limit stays as it was, so the destructor can raise the soft one again without
    // privileges.
    limited.rlim_cur = std::min(bytes, saved_.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limited);
    // By default SIGXFSZ ends the process. An ignored signal stays ignored in a program started
    // from here, just as the limit is inherited, so the runner sees a failed write and not a kill.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  // Limit and signal handling belong to the whole test process, so both are put back for the tests
  // that follow.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    (void)std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

// A copy the disk has no room for leaves no partial file: the sentence says none was kept.
TEST(Invoke, ACopyWithNoRoomLeavesNothingBehind) {
  TempHome home;
  const auto file = catalogue_with_filler(home);
  damage_middle_page(file);
  constexpr rlim_t kRoom = 256 * 1024;
  // The file must be larger than 512 KiB, twice the room, so that a full copy can't fit under the
  // limit.
  ASSERT_GT(std::filesystem::file_size(file), 2 * kRoom);

  InvokeRun run;
  {
    // The limit lasts only for the run; `run` is declared outside so its output can be checked
    // afterwards.
    FileSizeLimit full_disk(kRoom);
    run = run_invoke(home, kAddMilestone);
  }
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_FALSE(run.lines.empty());
  // An empty path stands for no copy, which selects the sentence without a file name.
  EXPECT_EQ(run.lines.back(), told_line(0, db::damaged_database_message({})));
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(home.data_dir()))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos)
      beside.push_back(entry.path().filename().string());
  // The marker is searched for anywhere in the name, so a partial file with something added before
  // or after it is found too. Comparing the list itself prints the leftover names on failure.
  EXPECT_EQ(beside, std::vector<std::string>{});
}

TEST(Invoke, SetupFailureEndsWithStatus101AndTheText) {
  TempHome home;
  // An ordinary file takes the data folder's path, so setup can't use it as a folder.
  std::ofstream(home.data_dir()) << "a file where the data folder belongs";
  const InvokeRun run = run_invoke(home, "{\"cmd\":\"list_courses\"}\n");
  EXPECT_EQ(run.status, 101);
  // A call was waiting in the input, but a failed setup must end the runner before it answers
  // anything.
  EXPECT_TRUE(run.lines.empty());
  EXPECT_EQ(run.errors.rfind("Failed to setup app: error encountered during setup hook: ", 0), 0u) << run.errors;
}

TEST(Invoke, RefusesUnknownOptions) {
  TempHome home;
  // The cases are a bad value for a known option, an unknown option, an option without its value,
  // a limit that is not a number, and a limit of zero. Each must end with status 2 and the usage
  // text, distinct from the 101 of a failed setup.
  for (const Lines& options :
       {Lines{"--credential-store", "keyring"}, Lines{"--frobnicate", "x"}, Lines{"--ai-component"},
        Lines{"--ai-reply-limit-ms", "soon"}, Lines{"--ai-health-limit-ms", "0"}}) {
    const InvokeRun run = run_invoke(home, "", options);
    EXPECT_EQ(run.status, 2) << options.front();
    EXPECT_NE(run.errors.find("usage: ardel-invoke"), std::string::npos);
  }
}

}  // namespace
}  // namespace ardel::testing
