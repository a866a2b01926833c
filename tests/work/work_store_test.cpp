// The work-file store: syncing with line counts and moving notes, choosing files for a
// review, applying a review, the verdict read back, keywords and the work check.

#include <gtest/gtest.h>

#include "course/course_fixture.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

using testing::CourseDbTest;

// Tests store texts with sync, add notes by plain SQL and then sync again or apply a review to see
// what moved. The course is declared before the assignment because add_assignment needs its id.
class WorkStoreTest : public CourseDbTest {
 protected:
  std::int64_t course = add_course("Bio");
  std::int64_t essay = add_assignment(course, "essay");

  // Takes the assignment's whole file list: a stored file missing from it is forgotten.
  std::vector<WorkFileSummary> sync(const std::vector<WorkFile>& files) {
    return sync_work_files(sql(), essay, files);
  }
  // The status is not set here, so it comes from the table's default, which the tests read back as
  // "open". line_text is what a later sync looks for when it moves the note.
  std::int64_t add_note(const std::string& path, std::int64_t line, const std::string& line_text,
                        const std::string& kind = "fix") {
    sql().execute(
        "INSERT INTO work_notes (assignment_id, rel_path, line, line_text, text, kind) VALUES (?1, ?2, ?3, ?4, "
        "'n', ?5)",
        essay, path, line, line_text, kind);
    return sql().last_insert_rowid();
  }
  std::int64_t line_of(std::int64_t note) {
    return sql().query_value<std::int64_t>("SELECT line FROM work_notes WHERE id = ?1", note);
  }
  std::string status_of(std::int64_t note) {
    return sql().query_value<std::string>("SELECT status FROM work_notes WHERE id = ?1", note);
  }
  // Has no WHERE clause, so it marks every stored file as reviewed at its current text.
  void mark_reviewed() { sql().execute("UPDATE work_files SET reviewed_fp = fp, reviewed_text = text"); }
};

// Lines are compared by how often they occur, not by position. "x\nx\n" to "x\n" leaves one x
// unmatched, so 1 is removed and 0 added, while a reordered file counts 0 and 0.
TEST_F(WorkStoreTest, SyncCountsAddedAndRemovedLinesAsMultisets) {
  struct Case {
    std::string before, after;
    std::uint64_t added, removed;
  };
  // In the last case the \r counts as trailing space, so a and b match and q is the one added
  // line.
  const Case cases[] = {
      {"a\nb\nc\n", "a\nc\nd\n", 1, 1},  {"x\nx\n", "x\n", 0, 1},
      {"a  \nb\n", "a\nb\n", 0, 0},  // trailing space only: the same lines (fingerprint differs)
      {"a\nb\n", " a\nb\n", 1, 1},   // leading space: another line
      {"a\nb\nc", "c\nb\na", 0, 0},  // reordered
      {"a\r\nb\r\n", "a\nb\nq\n", 1, 0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.before + " -> " + each.after);
    const auto first = sync({{"f.txt", each.before}});
    EXPECT_TRUE(first[0].is_new);
    EXPECT_TRUE(first[0].unreviewed);
    // A new file reports 0 added lines: there is no earlier text to compare it with.
    EXPECT_EQ(first[0].added + first[0].removed, 0u);
    const auto second = sync({{"f.txt", each.after}});
    EXPECT_FALSE(second[0].is_new);
    EXPECT_EQ(second[0].added, each.added);
    EXPECT_EQ(second[0].removed, each.removed);
    EXPECT_EQ(second[0].lines, text_lines(each.after).size());
    // Without this the next case's first sync would find f.txt stored and not report it as new.
    sql().execute("DELETE FROM work_files");
  }
}

TEST_F(WorkStoreTest, SyncCutsTextsStoresFingerprintsAndForgetsVanishedFiles) {
  // This is 60,001 characters: 59,999 one-byte letters, é and Z. The cut counts characters, not
  // bytes, so é is kept with both its bytes and Z is dropped.
  const std::string long_text = std::string(59'999, 'a') + "\u00e9Z";
  const auto summaries = sync({{"long.txt", long_text}, {"b.txt", "b"}});
  ASSERT_EQ(summaries.size(), 2u);
  const std::string stored = load_work_file_text(sql(), essay, "long.txt").value();
  EXPECT_EQ(char_count(stored), kMaxWorkFileChars);
  EXPECT_EQ(stored.substr(59'999), "\u00e9");
  // The fingerprint is taken from the text after the cut, so it can be computed again from what is
  // stored.
  EXPECT_EQ(sql().query_value<std::string>("SELECT fp FROM work_files WHERE rel_path = 'long.txt'"),
            work_file_fingerprint(stored));
  // A change past the cut leaves the fingerprint alone.
  EXPECT_EQ(sync({{"long.txt", std::string(59'999, 'a') + "\u00e9Y"}})[0].added, 0u);
  mark_reviewed();
  // b.txt was already forgotten by the sync above, which listed long.txt alone. A note can thus
  // stand on a path that has no stored file.
  const std::int64_t note = add_note("b.txt", 1, "b");
  const auto later = sync({{"long.txt", stored}});
  // Syncing the cut text gives the same fingerprint as the long one, so the review mark still
  // holds.
  EXPECT_FALSE(later[0].unreviewed);
  EXPECT_FALSE(load_work_file_text(sql(), essay, "b.txt"));
  EXPECT_EQ(status_of(note), "open");  // a vanished file's notes stay
}

TEST_F(WorkStoreTest, NotesFollowTheirLinesToTheNearestMatch) {
  sync({{"a.py", "p\nq\nx = 1\n"}});
  const std::int64_t moved = add_note("a.py", 3, "x = 1");
  const std::int64_t tied = add_note("a.py", 3, "y");
  const std::int64_t lost = add_note("a.py", 3, "gone");
  const std::int64_t first = add_note("a.py", 0, "new top");
  const std::int64_t unbound = add_note("a.py", 2, "");
  sync({{"a.py", "y\nnew top\n  p\nq\n\tx = 1\ny\n"}});
  EXPECT_EQ(line_of(moved), 5);
  EXPECT_EQ(line_of(tied), 1);  // "y" is on lines 1 and 6; 1 is nearer to 3
  // With no matching line the note keeps its old number.
  EXPECT_EQ(line_of(lost), 3);
  EXPECT_EQ(line_of(first), 2);
  // An empty line_text ties the note to no line, so it stays where it was.
  EXPECT_EQ(line_of(unbound), 2);
  // Equal distance: the earlier line wins.
  const std::int64_t even = add_note("a.py", 4, "same");
  sync({{"a.py", "a\nsame\nb\nc\nd\nsame\n"}});
  EXPECT_EQ(line_of(even), 2);
}

TEST(ChangedLines, NumberTheNewNonBlankLinesTheOldTextLacks) {
  EXPECT_EQ(changed_line_numbers("a\nb\n", "a\n\nb\nz  \n"), std::vector<std::uint64_t>{4});
  EXPECT_EQ(changed_line_numbers("a\nb\nc\n", "a\n"), std::vector<std::uint64_t>{});
  // With no old text, each repeat of x is reported.
  EXPECT_EQ(changed_line_numbers("", "x\nx\n"), (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(WorkStoreTest, ReviewFilesArePickedByPriorityWithinTheBudget) {
  sync({{"a.txt", std::string(100, 'a')},
        {"b.txt", std::string(100, 'b')},
        {"parser.py", "p"},
        {"notes.md", "n"},
        {"z.txt", "z"}});
  mark_reviewed();
  add_note("notes.md", 1, "");
  sync({{"a.txt", std::string(100, 'a')},
        {"b.txt", std::string(100, 'b') + "\nnew"},
        {"parser.py", "p"},
        {"notes.md", "n"},
        {"z.txt", "z"}});
  // Three files stand out: b.txt changed, notes.md has an open note and parser.py matches the
  // keyword "parsers" despite the plural. They take 104 + 1 + 1 = 106 of the 200 bytes. z.txt
  // would still fit, but files that do not stand out are left aside once others do.
  ReviewFileSet picked = pick_review_files(sql(), essay, {"parsers"}, 200);
  std::vector<std::string> full;
  for (const ReviewFile& file : picked.files) full.push_back(file.rel_path);
  EXPECT_EQ(full, (std::vector<std::string>{"b.txt", "notes.md", "parser.py"}));
  EXPECT_EQ(picked.files[0].changed_lines, std::vector<std::uint64_t>{2});
  EXPECT_EQ(picked.other_files.size(), 2u);  // a.txt and z.txt: nothing stands out about them

  // Nothing stands out: every file that fits goes in path order; a later smaller one may still fit.
  mark_reviewed();
  sql().execute("DELETE FROM work_notes");
  // a.txt takes 100 bytes, b.txt needs 104 and is passed over, and notes.md and parser.py fill the
  // budget to exactly 102. z.txt no longer fits, but it is not oversized because it would fit
  // alone.
  picked = pick_review_files(sql(), essay, {}, 102);
  full.clear();
  for (const ReviewFile& file : picked.files) full.push_back(file.rel_path);
  EXPECT_EQ(full, (std::vector<std::string>{"a.txt", "notes.md", "parser.py"}));
  EXPECT_EQ(picked.oversized.size(), 1u);  // b.txt can never fit 102 bytes
  picked = pick_review_files(sql(), essay, {}, 50);
  EXPECT_EQ(picked.oversized.size(), 2u);  // the two texts longer than any request
}

// The review covers a.py alone. Its open notes are resolved unless the reply keeps them, and a
// note on c.py can still be reworded.
TEST_F(WorkStoreTest, ApplyingAReviewResolvesReopensAndInsertsNotes) {
  sync({{"a.py", "one\n  return x\nthree\n"}, {"c.py", "c\n"}});
  const std::int64_t on_a = add_note("a.py", 1, "one");
  const std::int64_t praise = add_note("a.py", 2, "return x", "good");
  const std::int64_t on_c = add_note("c.py", 1, "c");
  const Json notes = Json::parse(R"([{"file":"a.py","line":2,"text":"t","kind":"good"},
      {"file":"main.py","line":4.5}, "bare", {"file":"a.py","line":-2}, {"file":"a.py","line":99}])");
  const std::string fp = sql().query_value<std::string>("SELECT fp FROM work_files WHERE rel_path = 'a.py'");
  apply_work_review(sql(), essay, 7, {{"a.py", fp}}, {}, notes,
                    {{on_a, std::nullopt}, {praise, "again"}, {on_c, "reworded"}}, Json{{"status", "ok"}});
  EXPECT_EQ(status_of(on_a), "open");  // resolved, then kept open by the reply
  // Praise is resolved even though the reply lists it with a new text.
  EXPECT_EQ(status_of(praise), "resolved");
  EXPECT_EQ(sql().query_value<std::string>("SELECT text FROM work_notes WHERE id = ?1", on_c), "reworded");
  db::Statement rows = sql().prepare(
      "SELECT rel_path || '|' || line || '|' || line_text || '|' || text || '|' || kind FROM work_notes"
      " WHERE id > ?1 ORDER BY id");
  // on_c is the last note added by hand, so higher ids are those the review inserted.
  rows.bind_all(on_c);
  std::vector<std::string> inserted;
  while (rows.step()) inserted.push_back(rows.get<std::string>(0));
  EXPECT_EQ(inserted, (std::vector<std::string>{"a.py|2|return x|t|good", "main.py|1|||fix", "|1|||fix",
                                                "a.py|-2|one||fix", "a.py|99|||fix"}));
  EXPECT_EQ(sql().query_value<std::string>("SELECT reviewed_text FROM work_files WHERE rel_path = 'a.py'"),
            "one\n  return x\nthree\n");
  // c.py was not among the reviewed files, so it keeps no review mark.
  EXPECT_FALSE(
      sql().query_value<std::optional<std::string>>("SELECT reviewed_fp FROM work_files WHERE rel_path = 'c.py'"));
}

TEST_F(WorkStoreTest, TheLatestVerdictBelongsToTheCurrentMilestoneAndKnowsWhenItIsStale) {
  const std::int64_t milestone = setup::append_milestone(sql(), essay, NewMilestone{"M", "", "", "build", {}});
  sync({{"a.py", "x"}});
  // The "stale" value passed in is replaced on reading by one worked out from the files, so "old"
  // comes back as false.
  apply_work_review(sql(), essay, milestone, {{"a.py", work_file_fingerprint("x")}}, {}, Json(), {},
                    Json{{"status", "pass"}, {"stale", "old"}});
  EXPECT_EQ(current_review_status(sql(), essay), "pass");
  EXPECT_EQ(latest_work_review(sql(), essay, milestone), (Json{{"status", "pass"}, {"stale", false}}));
  // The stored fingerprint of a.py now differs from the reviewed one, which makes the verdict
  // stale.
  sync({{"a.py", "y"}});
  EXPECT_EQ(latest_work_review(sql(), essay, milestone).value()["stale"], true);
  apply_work_review(sql(), essay, std::nullopt, {}, {}, Json(), {}, Json());
  EXPECT_FALSE(current_review_status(sql(), essay));  // the newest review has no milestone
  apply_work_review(sql(), essay, milestone, {}, {}, Json(), {}, Json());
  // A null result still reads back as an object that holds just the stale flag. It is true here,
  // as this review names no files while a.py is stored.
  EXPECT_EQ(latest_work_review(sql(), essay, milestone), (Json{{"stale", true}}));
  EXPECT_EQ(sql().query_value<std::string>("SELECT evidence FROM work_reviews ORDER BY id DESC LIMIT 1"), "null");
}

TEST_F(WorkStoreTest, ShortNotesFilesGoToTheSessionNewestFirst) {
  // Wraps the text in spaces and a newline, so the expected 300 letters also show that texts are
  // trimmed.
  const auto at = [&](const std::string& path, std::int64_t seen, std::size_t chars) {
    sql().execute(
        "INSERT INTO work_files (assignment_id, rel_path, fp, text, seen_at) VALUES (?1, ?2, 'f', ?3, ?4)", essay,
        path, "  " + std::string(chars, 'w') + "\n", seen);
  };
  at("notes.md", 4, 300);
  at("Plan.TXT", 3, 4'900);
  at("main.py", 2, 10);
  at("ideas.md", 1, 600);
  at("blank.txt", 5, 0);
  const auto taken = work_files_for_prompt(sql(), essay);
  // main.py is not a notes file, blank.txt is empty once trimmed although it is the newest, and
  // Plan.TXT with its 4,900 letters is left out. The older ideas.md is still taken, so a skipped
  // file does not end the search.
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].first, "notes.md");
  EXPECT_EQ(taken[0].second, std::string(300, 'w'));
  EXPECT_EQ(taken[1].first, "ideas.md");
}

// Words keep the order in which they first appear. "Write" and "tests" are long enough but dropped
// as stop words, "3" is too short, and the second "parser" is a repeat.
TEST(Keywords, AreLongLowerCasedWordsWithoutStopWordsOrRepeats) {
  EXPECT_EQ(extract_keywords({"Write the Parser", "parser handles 3 tokens"}),
            (std::vector<std::string>{"parser", "handles", "tokens"}));
  // Lower-casing also covers letters outside ASCII, hyphens and commas split words, and a long
  // enough number counts as a word.
  EXPECT_EQ(extract_keywords({"ÉCOLE-primaire, 2024 tests"}),
            (std::vector<std::string>{"école", "primaire", "2024"}));
  Milestone milestone;
  milestone.title = "Lexer";
  milestone.done_when = "Tokens come back";
  milestone.concepts = {"finite automata"};
  // Words come from the title, then done_when, then the concepts, and a concept of two words gives
  // two keywords.
  EXPECT_EQ(milestone_keywords(milestone), (std::vector<std::string>{"lexer", "tokens", "finite", "automata"}));
  EXPECT_TRUE(milestone_keywords(std::nullopt).empty());
}

TEST(WorkCheck, GivesItsObjectAndOneLineSummary) {
  WorkReviewOutcome outcome;
  // A default outcome has reviewed false, and that alone selects this sentence; with reviewed true
  // the counts are given, even when they are 0.
  EXPECT_EQ(work_check_summary(outcome), "nothing changed since the last check");
  EXPECT_EQ(work_check_json(outcome),
            (Json{{"reviewed", false}, {"changed", Json::array()}, {"notes", Json::array()}}));
  outcome.reviewed = true;
  EXPECT_EQ(work_check_summary(outcome), "0 file(s) changed, no new notes");
  // A file without a line count appears in the JSON with lines null, so the key is present either
  // way.
  outcome.changed = {{"new.py", std::nullopt}, {"old.py", 3}};
  // The summary needs just the number of notes, so default ones will do: 1 gives "note", 0 and 12
  // give "notes".
  outcome.notes.resize(1);
  EXPECT_EQ(work_check_summary(outcome), "2 file(s) changed, 1 new note");
  EXPECT_EQ(work_check_json(outcome)["changed"],
            (Json{{{"lines", nullptr}, {"path", "new.py"}}, {{"lines", 3}, {"path", "old.py"}}}));
  outcome.notes.resize(12);
  EXPECT_EQ(work_check_summary(outcome), "2 file(s) changed, 12 new notes");
}

TEST(PercentEncode, KeepsLettersDigitsAndSixMarks) {
  EXPECT_EQ(percent_encode("Az09-./:_~"), "Az09-./:_~");
  // Encoding works byte by byte with upper-case hex, so é, two bytes in UTF-8, becomes %C3%A9. A %
  // in the input is encoded as well, so text that is already encoded would be encoded twice.
  EXPECT_EQ(percent_encode(" %#?\\\u00e9"), "%20%25%23%3F%5C%C3%A9");
  EXPECT_EQ(percent_encode(""), "");
}

}  // namespace
}  // namespace ardel::work
