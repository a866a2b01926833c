#include <gtest/gtest.h>

#include "db/db.hpp"
#include "invoke/input_line.hpp"
#include "records/records.hpp"
#include "run_invoke.hpp"
#include "support/damaged_database.hpp"
#include "support/db_fixture.hpp"

namespace ardel::testing {
namespace {

using Lines = std::vector<std::string>;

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

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Lines too deep or too long are refused with a text, and the runner reads on.
TEST(Invoke, RefusesLinesNestingTooDeepOrTooLong) {
  TempHome home;
  const std::string refused_deep = "input line is refused: nesting deeper than 256 levels";
  std::string input;
  input += R"({"cmd":"list_courses","args":{"x":)" + nested(50'000) + "}}\n";
  input += R"({"cmd":"send_feedback","args":{"kind":"bug","text":"t","meta":)" + nested(100'000) + "}}\n";
  input += R"({"cmd":"list_courses","args":{"x":)" + nested(kMaxJsonDepth - 2) + "}}\n";
  input += R"({"cmd":"list_courses","args":{"x":")" + std::string(invoke::kMaxLineBytes, 'a') + "\"}}\n";
  input += std::string(50'000, '[') + "\n";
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
    db::Database database = open_fresh(home);
    database.lock()->execute("INSERT INTO courses (name, folder) VALUES ('Biology', '/courses/bio \"1\"')");
  }
  const InvokeRun run = run_invoke(home, "");
  EXPECT_EQ(run.status, 0) << run.errors;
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
    fill_with_rows(*guard);
  }
  const auto file = home.data_dir() / db::kDatabaseFileName;
  damage_middle_page(file);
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
  EXPECT_EQ(run.lines.back(), R"({"seq":0,"err":{"kind":"server","message":")" + told + R"("}})");
  EXPECT_EQ(bytes_of(file), damaged);
}

TEST(Invoke, SetupFailureEndsWithStatus101AndTheText) {
  TempHome home;
  std::ofstream(home.data_dir()) << "a file where the data folder belongs";
  const InvokeRun run = run_invoke(home, "{\"cmd\":\"list_courses\"}\n");
  EXPECT_EQ(run.status, 101);
  EXPECT_TRUE(run.lines.empty());
  EXPECT_EQ(run.errors.rfind("Failed to setup app: error encountered during setup hook: ", 0), 0u) << run.errors;
}

TEST(Invoke, RefusesUnknownOptions) {
  TempHome home;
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
