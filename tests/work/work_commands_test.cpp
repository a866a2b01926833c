// Notes, work file texts, personal notes and the code folder link through the headless
// runner, over rows written before it starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "db/db.hpp"
#include "invoke/invoke_session.hpp"
#include "support/answer_table.hpp"
#include "support/temp_home.hpp"

namespace ardel::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends commands for notes, file texts, personal notes and the code folder link to a headless
// session and compares the JSON answers. The fixture fills the database before a session starts,
// so the reading commands can be tested without syncing files first. The tables of calls run from
// top to bottom in one session, and later rows rely on what earlier ones left behind. Opening a
// folder or a draft shows up as an effect line among the session's output, which effects picks
// out.
class WorkCommandsTest : public AnswerTableTest {
 protected:
  WorkCommandsTest() {
    fs::create_directories(folder / "essay");
    fs::create_directories(code);
    std::ofstream(folder / "essay" / "brief.txt") << "Write an essay.";
    // Gives the link test a path that exists but is not a folder.
    std::ofstream(home.root() / "a-file.txt") << "not a folder";
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    auto sql = database.lock();
    sql->execute("INSERT INTO courses (id, name, folder) VALUES (1, 'Bio', ?1)", folder.string());
    sql->execute("INSERT INTO assignments (id, course_id, name, folder) VALUES (1, 1, 'essay', 'essay')");
    // The rows get ids 1 to 4 in this order, which is neither the order in which they are listed
    // nor that of their times. The fourth is resolved, so it must not appear in a listing.
    sql->execute(
        "INSERT INTO work_notes (assignment_id, rel_path, line, line_text, text, kind, status, created_at) VALUES"
        " (1, 'b.py', 3, 'x', 'third', 'fix', 'open', 7), (1, 'a.py', 10, '', 'second', 'good', 'open', 8),"
        " (1, 'a.py', 2, '', 'first', 'fix', 'open', 9), (1, 'a.py', 1, '', 'gone', 'fix', 'resolved', 9)");
    // The first text mixes line endings and holds a blank line. The other two lie on either side
    // of the length from which a text is reported as truncated.
    sql->execute(
        "INSERT INTO work_files (assignment_id, rel_path, fp, text, seen_at) VALUES"
        " (1, 'code/a.py', 'f', ?1, 1), (1, 'big.txt', 'f', ?2, 1), (1, 'almost.txt', 'f', ?3, 1)",
        std::string("one\r\ntwo\n\nfour\n"), std::string(60'000, 'x'), std::string(59'999, 'x'));
  }
  // Builds a note as the listing should show it. The status is fixed to open because resolved
  // notes are left out.
  static json note(int id, const char* path, int line, const char* line_text, const char* text, const char* kind,
                   int created) {
    return {{"id", id},     {"relPath", path}, {"line", line},     {"lineText", line_text},
            {"text", text}, {"kind", kind},    {"status", "open"}, {"createdAt", created}};
  }

  // folder and code start from home's root, so home has to be declared first.
  TempHome home;
  fs::path folder = home.root() / "Biology";
  fs::path code = home.root() / "projects" / "hw 1";
};

TEST_F(WorkCommandsTest, NotesTextsAndPersonalNotes) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  // Kept in a variable because the same call runs twice, before and after a note is resolved.
  const json notes = call("work_notes", {{"assignmentId", 1}});
  const json text = call("work_file_text", {{"assignmentId", 1}, {"relPath", "big.txt"}});
  expect_answers(
      session,
      {
          {notes, ok({note(3, "a.py", 2, "", "first", "fix", 9), note(2, "a.py", 10, "", "second", "good", 8),
                      note(1, "b.py", 3, "x", "third", "fix", 7)})},
          {call("resolve_note", {{"id", 2}}), ok(nullptr)},
          {call("resolve_note", {{"id", 2}}), ok(nullptr)},
          {call("resolve_note", {{"id", 99}}), ok(nullptr)},
          {notes, ok({note(3, "a.py", 2, "", "first", "fix", 9), note(1, "b.py", 3, "x", "third", "fix", 7)})},
          {call("work_notes", {{"assignmentId", 5}}), ok(json::array())},
          {call("work_file_text", {{"assignmentId", 1}, {"relPath", "code/a.py"}}),
           ok({{"lines", {"one", "two", "", "four"}}, {"truncated", false}})},
          {call("work_file_text", {{"assignmentId", 1}, {"relPath", "Code/a.py"}}),
           error("not_found", "Code/a.py isn't there any more")},
      });
  // These two are sent by hand because only the flag matters; a table row would have to spell out
  // the long text. A stored text of exactly 60,000 characters counts as truncated, and one of
  // 59,999 does not.
  const int big = session.send(text);
  EXPECT_EQ(session.answer(big).value()["ok"]["truncated"], true);
  const int almost = session.send(call("work_file_text", {{"assignmentId", 1}, {"relPath", "almost.txt"}}));
  EXPECT_EQ(session.answer(almost).value()["ok"]["truncated"], false);
  // Personal notes come back exactly as saved, with spaces, tab and line break. Reading gives an
  // empty text both before the first save and for an assignment that doesn't exist, but saving for
  // that assignment fails on the foreign key.
  expect_answers(session, {
                              {call("personal_notes", {{"assignmentId", 1}}), ok("")},
                              {call("save_personal_notes", {{"assignmentId", 1}, {"text", "  remember\tthis \n"}}),
                               ok(nullptr)},
                              {call("personal_notes", {{"assignmentId", 1}}), ok("  remember\tthis \n")},
                              {call("save_personal_notes", {{"assignmentId", 1}, {"text", ""}}), ok(nullptr)},
                              {call("personal_notes", {{"assignmentId", 1}}), ok("")},
                              {call("personal_notes", {{"assignmentId", 4}}), ok("")},
                              {call("save_personal_notes", {{"assignmentId", 4}, {"text", "x"}}),
                               error("server", "FOREIGN KEY constraint failed")},
                          });
}

TEST_F(WorkCommandsTest, TheCodeFolderIsLinkedCanonicalReLinkedAndUnlinked) {
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const std::string canonical = fs::canonical(code).string();
  const json folder_of = call("code_folder", {{"assignmentId", 1}});
  // Leads to the same folder by way of its parent, so the link has to be stored in resolved form
  // to match canonical.
  const std::string roundabout = (code / ".." / "hw 1").string();
  // This folder contains the app's own data folder and is refused as too big for one assignment's
  // work.
  const std::string data_parent = db::app_data_folder().value().parent_path().string();
  // Linking again replaces the earlier link. The five refused calls that follow must leave it
  // alone, which the next read of the folder confirms. Unlinking twice is no error, and afterwards
  // the folder reads as null.
  expect_answers(
      session,
      {
          {folder_of, ok(nullptr)},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", roundabout}}), ok(canonical)},
          {folder_of, ok(canonical)},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", folder.string()}}),
           ok(fs::canonical(folder).string())},
          {folder_of, ok(fs::canonical(folder).string())},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", "/nowhere/at all"}}),
           error("bad_request", "Can't open /nowhere/at all")},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", "/"}}),
           error("bad_request", "Pick a folder (not a whole drive).")},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", (home.root() / "a-file.txt").string()}}),
           error("bad_request", "Pick a folder (not a whole drive).")},
          {call("link_code_folder", {{"assignmentId", 1}, {"path", data_parent}}),
           error("bad_request",
                 "That folder is too big to hold one assignment's work. Pick the work's own folder instead.")},
          {call("link_code_folder", {{"assignmentId", 9}, {"path", canonical}}),
           error("server", "FOREIGN KEY constraint failed")},
          {folder_of, ok(fs::canonical(folder).string())},
          {call("unlink_code_folder", {{"assignmentId", 1}}), ok(nullptr)},
          {call("unlink_code_folder", {{"assignmentId", 1}}), ok(nullptr)},
          {folder_of, ok(nullptr)},
      });
}

//! The opener's effect lines the runner printed since `from`.
std::vector<json> effects(const InvokeSession& session, std::size_t from = 0) {
  std::vector<json> found;
  // The session keeps the lines it has seen, so a caller notes the count before a step and passes
  // it as from to get only that step's effects.
  for (std::size_t index = from; index < session.seen().size(); ++index) {
    const json& line = session.seen()[index];
    // Answer lines have no shell key, so that is checked before the value is read. The prefix
    // matches both open_url and open_path.
    if (line.contains("shell") && line["shell"].get<std::string>().starts_with("open_")) found.push_back(line);
  }
  return found;
}

TEST_F(WorkCommandsTest, CodeFoldersAreMadeAndOpenedThroughTheOpener) {
  // A plain file inside the assignment folder, so that making a code folder of the same name has
  // to fail.
  std::ofstream(folder / "essay" / "taken") << "a file";
  InvokeSession session;
  ASSERT_TRUE(session.started());
  const std::string made = fs::canonical(folder).string() + "/essay/code";
  // Without a name, or with a null one, the folder is called code, and making it again returns the
  // same path. A name of only dots is refused. The last row shows that making a folder also links
  // it and that the failed calls kept that link.
  expect_answers(
      session,
      {
          {call("open_code_editor", {{"assignmentId", 1}}),
           error("bad_request", "Make or pick a code folder first.")},
          {call("open_draft", {{"assignmentId", 1}}), error("bad_request", "Make or pick a work folder first.")},
          {call("make_code_folder", {{"assignmentId", 1}}), ok(made)},
          {call("make_code_folder", {{"assignmentId", 1}, {"name", nullptr}}), ok(made)},
          {call("make_code_folder", {{"assignmentId", 1}, {"name", "..."}}),
           error("bad_request", "Give the assignment folder a name.")},
          {call("make_code_folder", {{"assignmentId", 1}, {"name", "taken"}}),
           error("bad_request", "There's already a file called \"taken\" there. Pick another name.")},
          {call("make_code_folder", {{"assignmentId", 3}}), error("not_found", "No such assignment")},
          {call("code_folder", {{"assignmentId", 1}}), ok(made)},
      });
  EXPECT_TRUE(fs::is_directory(folder / "essay" / "code"));

  // open_draft has to pick the newest document, look into subfolders and ignore the case of the
  // extension, which makes essay.DOCX the right answer. The ~lock.docx file is written last, so it
  // could win by time if it were not skipped.
  fs::create_directories(code / "sub");
  std::ofstream(code / "notes.odt") << "older";
  std::ofstream(code / "sub" / "essay.DOCX") << "newer";
  std::ofstream(code / "~lock.docx") << "skipped";
  // Set back two hours so that the choice doesn't hang on files written within the same moment.
  fs::last_write_time(code / "notes.odt", fs::file_time_type::clock::now() - std::chrono::hours(2));
  const std::string canonical = fs::canonical(code).string();
  // Marks where the output stands now, so that only the effects of the next table are counted.
  const std::size_t before = session.seen().size();
  expect_answers(session,
                 {
                     {call("link_code_folder", {{"assignmentId", 1}, {"path", code.string()}}), ok(canonical)},
                     {call("open_code_editor", {{"assignmentId", 1}}), ok(nullptr)},
                     {call("open_draft", {{"assignmentId", 1}}), ok("essay.DOCX")},
                 });
  const std::vector<json> opened = effects(session, before);
  ASSERT_EQ(opened.size(), 2u);
  // The path ends in "hw 1", four characters, so the substr drops the leading slash and that name,
  // and the name is added again with its space escaped. For example, "/a/hw 1" has 7 characters:
  // substr(1, 2) gives "a/", and the result ends in "a/hw%201".
  EXPECT_EQ(opened[0], (json{{"shell", "open_url"},
                             {"url", "vscode://file/" + canonical.substr(1, canonical.size() - 5) + "hw%201"}}));
  // The command answers with the bare file name, while the opener gets the full path.
  EXPECT_EQ(opened[1], (json{{"shell", "open_path"}, {"path", canonical + "/sub/essay.DOCX"}}));

  // The link stays in the database while its folder is gone, so both commands have to check the
  // disk. They differ only in calling it a code folder or a work folder.
  fs::remove_all(code);
  expect_answers(session, {
                              {call("open_code_editor", {{"assignmentId", 1}}),
                               error("bad_request", "Your code folder is unavailable. Pick it again.")},
                              {call("open_draft", {{"assignmentId", 1}}),
                               error("bad_request", "Your work folder is unavailable. Pick it again.")},
                          });
}

TEST_F(WorkCommandsTest, OnlyAFolderOrADraftDocumentIsEverOpened) {
  fs::create_directories(home.root() / "linked");
  std::ofstream(home.root() / "linked" / "tool.sh") << "echo hi";
  std::ofstream(home.root() / "linked" / "essay.rtf") << "draft";
  const std::string tool = fs::canonical(home.root() / "linked" / "tool.sh").string();
  const std::string draft = fs::canonical(home.root() / "linked" / "essay.rtf").string();
  {
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    // Written straight into the table because link_code_folder refuses a path that is a file. The
    // block closes this connection before the session starts.
    database.lock()->execute("INSERT INTO code_folders (assignment_id, path) VALUES (1, ?1)", tool);
  }
  InvokeSession session;
  ASSERT_TRUE(session.started());
  // The linked path exists but is a script. It is no draft document, so open_draft treats the work
  // folder as unavailable, and the editor refuses it for being a file.
  expect_answers(session, {
                              {call("open_draft", {{"assignmentId", 1}}),
                               error("bad_request", "Your work folder is unavailable. Pick it again.")},
                              {call("open_code_editor", {{"assignmentId", 1}}),
                               error("bad_request", "Pick a code folder, not a file.")},
                          });
  // An error answer alone is not enough: no open effect may have been printed either.
  EXPECT_TRUE(effects(session).empty());
  {
    auto database = db::open_app_database(db::app_data_folder().value()).value();
    // The row changes while the session is running, so the next call passes only if the path is
    // read again for each call.
    database.lock()->execute("UPDATE code_folders SET path = ?1", draft);
  }
  expect_answers(session, {{call("open_draft", {{"assignmentId", 1}}), ok("essay.rtf")}});
  // Looks at the whole session, so the draft has to be the only thing it ever opened.
  EXPECT_EQ(effects(session), (std::vector<json>{{{"shell", "open_path"}, {"path", draft}}}));
}

}  // namespace
}  // namespace ardel::testing
