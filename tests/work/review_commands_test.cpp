// The work review through the headless runner and the scripted AI component: work files
// collected and synced, a review when one is due and none when nothing changed, notes that
// follow their lines.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/db.hpp"
#include "invoke/invoke_session.hpp"
#include "support/standin.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the review commands end to end: a headless session gets JSON commands, and the tests check
// its answers, the requests a scripted AI component received and the rows left in the database.
// The fixture writes one assignment with a course folder and a separate code folder before a
// session starts. Listing the work files syncs them into the database, and a review sends them on
// only when one is due. The tests read the database themselves only after the session has
// finished. kCall is the usage record that each scripted review reply carries.
const json kCall = {{"providerId", "ardel"}, {"model", "m"},         {"mode", "text"},        {"inputTokens", 1},
                    {"outputTokens", 2},     {"cacheReadTokens", 0}, {"cacheWriteTokens", 0}, {"costUsd", nullptr},
                    {"latencyMs", 3},        {"ok", true},           {"error", nullptr}};

// Holds one assignment with a scope, one milestone and two work files. The brief lies in the
// course folder and main.py in the linked code folder, whose own name, "hw 1", becomes the first
// part of the file's relPath.
class ReviewCommandsTest : public ::testing::Test {
 protected:
  ReviewCommandsTest() {
    fs::create_directories(folder / "essay");
    fs::create_directories(code);
    std::ofstream(folder / "essay" / "brief.txt") << "Write a parser.";
    std::ofstream(code / "main.py") << "import sys\nx = 1\n";
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    auto sql = database.lock();
    sql->execute("INSERT INTO courses (id, name, folder) VALUES (1, 'Bio', ?1)", folder.string());
    sql->execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'essay', 'essay')");
    sql->execute(
        "INSERT INTO assignment_setup (assignment_id, scope) VALUES (1, '{\"summary\":\"A "
        "parser\",\"stack\":[\"py\"]}')");
    // The milestone starts without a verdict, so a review is due as soon as files have been
    // collected.
    sql->execute(
        "INSERT INTO milestones (id, assignment_id, position, title, done_when, concepts) VALUES"
        " (1, 1, 0, 'Parse input', 'It parses', '[\"grammars\"]')");
    sql->execute("INSERT INTO code_folders (assignment_id, path) VALUES (1, ?1)", code.string());
  }
  // Gives the parameters of the reviewWork requests in the order they arrived, leaving out sign-in
  // and account requests. standin is null until a test creates it, so this may be called only
  // after that.
  std::vector<json> reviews_sent() const {
    std::vector<json> sent;
    for (const json& request : standin->requests())
      if (request["method"] == "reviewWork") sent.push_back(request["params"]);
    return sent;
  }
  // Waits for the answer with the sequence number of this call. When none comes, the test is
  // marked as failed and gets null JSON back.
  json answer(InvokeSession& session, const json& call) {
    const int seq = session.send(call);
    auto line = session.answer(seq);
    EXPECT_TRUE(line) << call;
    return line ? *line : json();
  }
  static json call(const std::string& command) { return {{"cmd", command}, {"args", {{"assignmentId", 1}}}}; }

  // folder and code are computed from home's root, so home has to stay declared above them.
  TempHome home;
  fs::path folder = home.root() / "Biology";
  fs::path code = home.root() / "hw 1";
  // Created inside the test because its rules have to be complete when it is built. Tests that
  // never reach the AI leave it null.
  std::unique_ptr<StandIn> standin;
};

TEST_F(ReviewCommandsTest, ReviewsWhenDueAndSendsNothingWhenNothingChanged) {
  const json review = {{"notes", {{{"file", "hw 1/main.py"}, {"line", 2}, {"text", "Name it."}}}},
                       {"evidence", {{"status", "pass"}}}};
  const json keep_open = {{"stillOpen", {{{"n", 1}}}}};
  json rules = json::array();
  rules.push_back({{"method", "authVerify"}, {"result", {{"token", "tok-1"}}}});
  rules.push_back({{"method", "account"}, {"result", {{"email", "sam@example.org"}}}});
  // With times set to 1, this rule serves the first review only. The second review falls through
  // to the next rule, which keeps the note open and brings neither a new note nor a verdict.
  rules.push_back({{"method", "reviewWork"}, {"times", 1}, {"result", {{"review", review}, {"calls", {kCall}}}}});
  rules.push_back({{"method", "reviewWork"}, {"result", {{"review", keep_open}, {"calls", {kCall}}}}});
  standin = std::make_unique<StandIn>(home, json{{"rules", rules}});
  InvokeSession session({"--ai-component", StandIn::executable().string(), "--credential-store", "memory"});
  ASSERT_TRUE(session.started());
  // Signing in comes first because the review has to carry the token from authVerify, tok-1, as
  // its access secret.
  ASSERT_TRUE(answer(session, {{"cmd", "account_verify"}, {"args", {{"email", "sam@example.org"}, {"code", "1"}}}})
                  .contains("ok"));

  const auto summary = [](const char* path, int lines, int added, int removed, bool is_new, bool unreviewed) {
    return json{{"relPath", path},    {"lines", lines},  {"added", added},
                {"removed", removed}, {"isNew", is_new}, {"unreviewed", unreviewed}};
  };
  // The sign-in was the session's first call, so this second one carries seq 1. Files seen for the
  // first time count 0 lines added and 0 removed; isNew tells that they are new.
  EXPECT_EQ(
      answer(session, call("work_files")),
      (json{{"seq", 1},
            {"ok",
             {summary("essay/brief.txt", 1, 0, 0, true, true), summary("hw 1/main.py", 2, 0, 0, true, true)}}}));
  EXPECT_TRUE(reviews_sent().empty());

  const json first = answer(session, call("review_work"));
  ASSERT_TRUE(first.contains("ok")) << first;
  ASSERT_EQ(first["ok"].size(), 1u);
  EXPECT_EQ(first["ok"][0]["relPath"], "hw 1/main.py");
  // The reply gave only line number 2; the text of that line, "x = 1", is looked up in the file
  // and kept with the note.
  EXPECT_EQ(first["ok"][0]["lineText"], "x = 1");
  const auto sent = reviews_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["reviewer"]["access"]["secret"], "tok-1");
  // There is no judge because the assignment has no questions.
  EXPECT_EQ(sent[0]["judge"], nullptr);
  // Both files are still new to reviews although work_files has already listed them once. For such
  // files changedLines stays empty, and the text is sent without its final line break.
  EXPECT_EQ(sent[0]["input"], (json{{"course", ""},
                                    {"scope", "A parser"},
                                    {"stack", {"py"}},
                                    {"milestone", {{"title", "Parse input"}, {"doneWhen", "It parses"}}},
                                    {"questions", json::array()},
                                    {"files",
                                     {{{"path", "essay/brief.txt"},
                                       {"text", "Write a parser."},
                                       {"isNew", true},
                                       {"changedLines", json::array()}},
                                      {{"path", "hw 1/main.py"},
                                       {"text", "import sys\nx = 1"},
                                       {"isNew", true},
                                       {"changedLines", json::array()}}}},
                                    {"otherFiles", json::array()},
                                    {"openNotes", json::array()}}));

  // Nothing changed and the milestone has its verdict: nothing is sent.
  EXPECT_EQ(answer(session, call("review_work"))["ok"], first["ok"]);
  // A review that isn't due still answers with the stored notes, so the answer alone can't show
  // that nothing was sent; the request count does.
  EXPECT_EQ(reviews_sent().size(), 1u);

  // Two lines above the note: it follows its line; the change is reviewed and the note kept open.
  std::ofstream(code / "main.py") << "# parser\n\nimport sys\nx = 1\n";
  // The file grew from 2 lines to 4 with nothing removed. It was listed before, so isNew is false,
  // but this content has not been reviewed yet.
  const json files = answer(session, call("work_files"));
  EXPECT_EQ(files["ok"][1], summary("hw 1/main.py", 4, 2, 0, false, true)) << files;
  const json notes = answer(session, {{"cmd", "work_notes"}, {"args", {{"assignmentId", 1}}}});
  EXPECT_EQ(notes["ok"][0]["line"], 4);
  const json second = answer(session, call("review_work"));
  ASSERT_EQ(second["ok"].size(), 1u);
  EXPECT_EQ(second["ok"][0]["text"], "Name it.");
  const auto again = reviews_sent();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[1]["input"]["files"], (json{{{"path", "hw 1/main.py"},
                                               {"text", "# parser\n\nimport sys\nx = 1"},
                                               {"isNew", false},
                                               {"changedLines", {1}}}}));
  // The open note is sent with its moved line number, 4, not the 2 it was made with.
  EXPECT_EQ(again[1]["input"]["openNotes"], (json{{{"file", "hw 1/main.py"}, {"line", 4}, {"text", "Name it."}}}));
  EXPECT_EQ(session.finish(), 0);

  auto database = db::open_app_database(db::app_data_folder().value()).value();
  auto guard = database.lock();
  // Each of the two reviews that were sent recorded one model call and one review row. The call
  // that found nothing due added neither.
  EXPECT_EQ(guard->query_value<std::int64_t>(
                "SELECT COUNT(*) FROM model_calls WHERE route = 'generator' AND purpose = 'review'"),
            2);
  EXPECT_EQ(guard->query_value<std::int64_t>("SELECT COUNT(*) FROM work_reviews"), 2);
}

// A folder that is out of reach has to give an error instead of an empty listing, because treating
// its files as deleted would drop their stored rows.
TEST_F(ReviewCommandsTest, AFolderThatCannotBeReadForgetsNothing) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(answer(session, call("work_files")).contains("ok"));
  fs::rename(code, home.root() / "moved");
  EXPECT_EQ(answer(session, call("work_files"))["err"],
            (json{{"kind", "not_found"}, {"message", "Your work folder is unavailable. Pick it again."}}));
  // Both folders are missing now, and the answer names the course folder, so that problem is
  // reported ahead of the missing code folder.
  fs::rename(folder, home.root() / "moved course");
  EXPECT_EQ(
      answer(session, call("review_work"))["err"],
      (json{{"kind", "not_found"},
            {"message", "Your course folder is unavailable. Check that it is still there, then try again."}}));
  EXPECT_EQ(session.finish(), 0);
  auto database = db::open_app_database(db::app_data_folder().value()).value();
  // Both files from the one successful listing are still stored after the two failed calls.
  EXPECT_EQ(database.lock()->query_value<std::int64_t>("SELECT COUNT(*) FROM work_files"), 2);
}

// Waits until every file below `root` was last changed (contents or status) more than the
// seconds in which a change could leave its status as it was.
void wait_until_settled(const fs::path& root) {
  // One pass over the tree. A single file that changed too recently makes it false, and the loop
  // below sleeps 50 ms before walking the tree again.
  const auto settled = [&] {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      struct stat status {};
      if (!entry.is_regular_file() || ::stat(entry.path().c_str(), &status) != 0) continue;
      // Uses the status change time, not the modification time: the test sets modification times
      // back by hand, and doing so itself updates the status change time.
      const auto changed =
          std::chrono::seconds(status.st_ctim.tv_sec) + std::chrono::nanoseconds(status.st_ctim.tv_nsec);
      if (now - changed < std::chrono::milliseconds(3'100)) return false;
    }
    return true;
  };
  while (!settled()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST_F(ReviewCommandsTest, UnchangedFilesAnswerTheSameAndEveryChangeIsSeen) {
  std::ofstream(folder / "essay" / "notes.txt") << "first\nsecond\n";
  // Both folders settle before the first listing, so the repeated listings below look at files
  // that are no longer recent.
  wait_until_settled(folder);
  wait_until_settled(code);
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const json first = answer(session, call("work_files"));
  ASSERT_EQ(first["ok"].size(), 3u) << first;
  json unchanged = first["ok"];
  // Being listed once is enough to clear isNew. All other fields, including unreviewed, have to
  // stay exactly as they were.
  for (json& file : unchanged) file["isNew"] = false;
  for (int again = 0; again < 2; ++again) EXPECT_EQ(answer(session, call("work_files"))["ok"], unchanged);

  // Other contents of the same size under the same modification time: seen at once while
  // the change is recent, and still seen once it has settled.
  const fs::path notes = folder / "essay" / "notes.txt";
  const fs::path main = code / "main.py";
  const auto notes_modified = fs::last_write_time(notes);
  const auto main_modified = fs::last_write_time(main);
  // "FIRST" is as long as "first" and the modification time is put back, so neither size nor
  // modification time gives the change away.
  std::ofstream(notes) << "FIRST\nsecond\n";
  fs::last_write_time(notes, notes_modified);
  const json at_once = answer(session, call("work_files"));
  std::ofstream(main) << "import sys\nx = 2\n";
  fs::last_write_time(main, main_modified);
  // Here the listing waits until the change is no longer recent, while the one for notes.txt ran
  // straight after the write.
  wait_until_settled(code);
  const json settled = answer(session, call("work_files"));
  EXPECT_EQ(session.finish(), 0);

  // Each listing has to show one line added and one removed for its own changed file and 0 for the
  // other two. In the second listing notes.txt is back to 0, because its change was already taken
  // in by the first.
  const std::pair<json, std::string> expected[] = {{at_once, "essay/notes.txt"}, {settled, "hw 1/main.py"}};
  for (const auto& [files, changed_path] : expected) {
    ASSERT_EQ(files["ok"].size(), 3u) << files;
    for (const json& file : files["ok"]) {
      const int changed = file["relPath"] == changed_path ? 1 : 0;
      EXPECT_EQ(file["added"], changed) << file;
      EXPECT_EQ(file["removed"], changed) << file;
      EXPECT_EQ(file["isNew"], false) << file;
    }
  }
  auto database = db::open_app_database(db::app_data_folder().value()).value();
  auto guard = database.lock();
  // The stored text has to be the new content, not just the counts, and it is kept without the
  // final line break.
  EXPECT_EQ(guard->query_value<std::string>("SELECT text FROM work_files WHERE rel_path = 'essay/notes.txt'"),
            "FIRST\nsecond");
  EXPECT_EQ(guard->query_value<std::string>("SELECT text FROM work_files WHERE rel_path = 'hw 1/main.py'"),
            "import sys\nx = 2");
}

}  // namespace
}  // namespace ardel::testing
