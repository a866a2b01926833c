// The milestone store: positions, trimming, field edits, reordering, restarting, progress.

#include <gtest/gtest.h>

#include "course/course_fixture.hpp"
#include "setup/setup.hpp"
#include "setup/status.hpp"

namespace ardel::setup {
namespace {

using testing::CourseDbTest;

//! A milestone with a title and every default.
NewMilestone titled(std::string title) {
  NewMilestone milestone;
  milestone.title = std::move(title);
  return milestone;
}

// Fixture for the store tests: it starts with one course and one assignment, "essay", that has no
// milestones. The helpers read back through list_milestones, while rows the store would not write
// itself are made with plain SQL.
class MilestoneStoreTest : public CourseDbTest {
 protected:
  // The course must stay declared before the essay: members are initialised in declaration order,
  // and the essay's initialiser uses the course id.
  std::int64_t course = add_course("Bio");
  std::int64_t essay = add_assignment(course, "essay");

  std::int64_t add(std::int64_t assignment, const std::string& title, const std::string& status = "todo") {
    const std::int64_t id = append_milestone(sql(), assignment, titled(title));
    sql().execute("UPDATE milestones SET status = ?2 WHERE id = ?1", id, status);
    return id;
  }
  //! "title@position" of the assignment's milestones in list order.
  std::vector<std::string> order(std::int64_t assignment) {
    // Title and position go into one text so that a single comparison covers the list order, gaps
    // such as 0, 2, 3 and ties such as two milestones at 1.
    std::vector<std::string> seen;
    for (const Milestone& each : list_milestones(sql(), assignment))
      seen.push_back(each.title + "@" + std::to_string(each.position));
    return seen;
  }
  // Searches the essay's list, so a milestone of another assignment counts as missing. A missing
  // id is recorded as a failure but does not stop the test, which carries on with a default
  // Milestone.
  Milestone only(std::int64_t id) {
    for (const Milestone& each : list_milestones(sql(), essay))
      if (each.id == id) return each;
    ADD_FAILURE() << "no milestone " << id;
    return {};
  }
  std::int64_t scalar(const std::string& query) { return sql().query_value<std::int64_t>(query); }
  // A setup row with a non-null scope is what makes progress read "planned"; the same row without
  // a scope reads "answering".
  void set_up_with_scope() {
    sql().execute("INSERT INTO assignment_setup (assignment_id, scope) VALUES (?1, '{}')", essay);
  }
};

TEST_F(MilestoneStoreTest, AppendedMilestonesGoLastAndGapsStay) {
  add(essay, "a");
  const std::int64_t b = add(essay, "b");
  add(essay, "c");
  EXPECT_EQ(order(essay), (std::vector<std::string>{"a@0", "b@1", "c@2"}));
  delete_milestone(sql(), b);
  // A new milestone goes one past the largest position, not at the count. With a@0 and c@2 left,
  // the count would give 2 and tie with "c", so "d" must get 3.
  add(essay, "d");
  EXPECT_EQ(order(essay), (std::vector<std::string>{"a@0", "c@2", "d@3"}));
  // Positions and lists belong to one assignment: a new one starts empty whatever the essay holds.
  EXPECT_EQ(order(add_assignment(course, "other")), std::vector<std::string>{});
}

TEST_F(MilestoneStoreTest, AppendingTrimsTextsKeepsTheKindAndTakesTheDefaults) {
  const std::int64_t plain = append_milestone(sql(), essay, titled("  Outline\t"));
  // The members are title, detail, done_when, kind and concepts. U+3000 is the ideographic space,
  // so the trimming has to know more than the ASCII blanks. The texts have blanks on different
  // sides to cover both ends.
  const std::int64_t full = append_milestone(
      sql(), essay,
      NewMilestone{"Draft", "\u3000 write it ", " it reads well\n", " essay ", {"thesis", "\"quoted\""}});
  const Milestone first = only(plain);
  EXPECT_EQ(first.title, "Outline");
  EXPECT_EQ(first.detail, "");
  EXPECT_EQ(first.done_when, "");
  EXPECT_EQ(first.kind, "build");
  EXPECT_EQ(first.status, "todo");
  EXPECT_EQ(first.done_at, std::nullopt);
  // Read from the column itself, because list_milestones also gives an empty list for text it
  // can't parse. The default has to be stored as a real JSON list.
  EXPECT_EQ(sql().query_value<std::string>("SELECT concepts FROM milestones WHERE id = ?1", plain), "[]");
  const Milestone second = only(full);
  EXPECT_EQ(second.detail, "write it");
  EXPECT_EQ(second.done_when, "it reads well");
  // The kind is the one text here that keeps its blanks.
  EXPECT_EQ(second.kind, " essay ");
  // The quotes inside the second concept must survive being written as JSON and read back.
  EXPECT_EQ(second.concepts, (std::vector<std::string>{"thesis", "\"quoted\""}));
  EXPECT_THROW(append_milestone(sql(), essay + 100, titled("x")), db::Error);  // foreign key
}

TEST_F(MilestoneStoreTest, ConceptsThatAreNotAListOfTextsReadAsNone) {
  const std::int64_t id = add(essay, "a");
  // One text that isn't JSON, one list holding a number, and one object in place of a list. Each
  // reads as no concepts instead of throwing, so a bad row does not stop the rest of the list from
  // being read.
  for (const char* stored : {"not json", "[1]", "{\"a\":1}"}) {
    sql().execute("UPDATE milestones SET concepts = ?2 WHERE id = ?1", id, std::string(stored));
    EXPECT_TRUE(only(id).concepts.empty()) << stored;
  }
}

TEST_F(MilestoneStoreTest, EditsApplyFieldByField) {
  const std::int64_t id = add(essay, "Outline");
  // Gives detail and done_when something to lose, so that the next edit can tell a cleared field
  // from one left alone.
  sql().execute("UPDATE milestones SET detail = 'd', done_when = 'w' WHERE id = ?1", id);
  // The edit's members are id, title, detail, done_when and status. An absent one means "leave as
  // it is", which differs from a blank text: blank clears the detail but is ignored for the title.
  update_milestone_fields(sql(), MilestoneEdit{id, " \t ", " ", std::nullopt, std::nullopt});
  Milestone edited = only(id);
  EXPECT_EQ(edited.title, "Outline");  // a blank title is not written
  EXPECT_EQ(edited.detail, "");        // a blank detail is
  EXPECT_EQ(edited.done_when, "w");    // an absent member is left alone

  update_milestone_fields(sql(), MilestoneEdit{id, " Plan ", std::nullopt, " done ", "done"});
  edited = only(id);
  EXPECT_EQ(edited.title, "Plan");
  EXPECT_EQ(edited.done_when, "done");
  EXPECT_EQ(edited.status, "done");
  ASSERT_TRUE(edited.done_at);
  // The bound leaves five seconds between the edit and this check, so a slow run does not fail.
  EXPECT_GE(*edited.done_at, unix_now() - 5);

  // Status words are matched exactly: another case, an unknown word and an empty text are all
  // ignored. The earlier "done" stays together with its time, so an ignored word must not clear
  // done_at either.
  for (const char* word : {"Done", "finished", ""}) {
    update_milestone_fields(sql(), MilestoneEdit{id, std::nullopt, std::nullopt, std::nullopt, word});
    EXPECT_EQ(only(id).status, "done") << word;
    EXPECT_TRUE(only(id).done_at) << word;
  }
  // Leaving "done" has to drop the time as well, so that done_at does not outlive the status it
  // belongs to.
  update_milestone_fields(sql(), MilestoneEdit{id, std::nullopt, std::nullopt, std::nullopt, "skipped"});
  EXPECT_EQ(only(id).status, "skipped");
  EXPECT_EQ(only(id).done_at, std::nullopt);
  update_milestone_fields(sql(), MilestoneEdit{id + 50, "x", "x", "x", "done"});  // no such row: nothing
  EXPECT_EQ(only(id).title, "Plan");
}

TEST_F(MilestoneStoreTest, ReorderingSetsTheListedPositionsOnly) {
  const std::int64_t a = add(essay, "a");
  const std::int64_t b = add(essay, "b");
  const std::int64_t c = add(essay, "c");
  const std::int64_t other_assignment = add_assignment(course, "lab");
  const std::int64_t foreign = add(other_assignment, "x");

  const std::vector<std::int64_t> partial{c, a};
  // Positions are indexes in the given list: c gets 0 and a gets 1. b isn't listed and keeps its
  // old 1, which now ties with a; a has the smaller id and comes first.
  reorder_milestone_positions(sql(), essay, partial);
  EXPECT_EQ(order(essay), (std::vector<std::string>{"c@0", "a@1", "b@1"}));  // equal positions: by id

  // The foreign id takes up index 0 without entering the essay's list. b is written at 1 and again
  // at 2, a gets 3, and c, not listed, keeps the 0 it had.
  const std::vector<std::int64_t> with_foreign{foreign, b, b, a};
  reorder_milestone_positions(sql(), essay, with_foreign);
  EXPECT_EQ(order(essay), (std::vector<std::string>{"c@0", "b@2", "a@3"}));  // an id twice ends last
  EXPECT_EQ(order(other_assignment), std::vector<std::string>{"x@0"});
  // An empty list is allowed and leaves the positions alone.
  reorder_milestone_positions(sql(), essay, {});
  EXPECT_EQ(order(essay), (std::vector<std::string>{"c@0", "b@2", "a@3"}));
}

TEST_F(MilestoneStoreTest, TheCurrentMilestoneIsTheFirstTodoInListOrder) {
  const std::int64_t a = add(essay, "a", "done");
  const std::int64_t b = add(essay, "b", "skipped");
  const std::int64_t c = add(essay, "c");
  const std::int64_t d = add(essay, "d");
  // "done" and "skipped" are both passed over, so the third milestone is current.
  EXPECT_EQ(first_todo_milestone(list_milestones(sql(), essay))->id, c);
  // Equal positions: the smaller id is first, so only one can be current.
  sql().execute("UPDATE milestones SET position = 0 WHERE id IN (?1, ?2, ?3, ?4)", a, b, c, d);
  // With all four positions at 0 the list falls back to id order, a, b, c, d, and c is still the
  // first one to do.
  EXPECT_EQ(first_todo_milestone(list_milestones(sql(), essay))->id, c);
  sql().execute("UPDATE milestones SET status = 'TODO' WHERE id IN (?1, ?2)", c, d);
  EXPECT_FALSE(first_todo_milestone(list_milestones(sql(), essay)));
}

// Fills the tables a restart touches for two assignments, the essay and a lab. Whatever a test
// resets in the essay, the lab's rows show that the change stayed inside its assignment.
class RestartTest : public MilestoneStoreTest {
 protected:
  std::int64_t a = add(essay, "a", "done");
  std::int64_t b = add(essay, "b", "done");
  std::int64_t lab = add_assignment(course, "lab");
  std::int64_t lab_milestone = add(lab, "x", "done");

  // The member initialisers have already run here, so the ids used below exist. add() left done_at
  // unset, and the first UPDATE fills it for the lab's milestone too, so a cleared time can be
  // seen.
  RestartTest() {
    sql().execute("UPDATE milestones SET done_at = 100");
    sql().execute(
        "INSERT INTO work_reviews (assignment_id, milestone_id, evidence) VALUES (?1, ?2, '{}'),"
        " (?1, ?3, '{}'), (?4, ?5, '{}')",
        essay, a, b, lab, lab_milestone);
    // The essay gets one open and one resolved note, the lab an open one, so resolving the essay's
    // notes shows up in exactly one row.
    sql().execute(
        "INSERT INTO work_notes (assignment_id, rel_path, line, text, status) VALUES"
        " (?1, 'a.py', 1, 'n', 'open'), (?1, 'a.py', 2, 'n', 'resolved'), (?2, 'b.py', 1, 'n', 'open')",
        essay, lab);
    sql().execute(
        "INSERT INTO work_files (assignment_id, rel_path, fp, text, seen_at, reviewed_fp) VALUES"
        " (?1, 'a.py', 'f', 't', 1, 'f'), (?2, 'b.py', 'f', 't', 1, 'f')",
        essay, lab);
    // Sessions 1 and 2 both belong to the essay and differ in track. A restart ends the
    // assignment-track one and leaves the course-track one open.
    sql().execute(
        "INSERT INTO sessions (id, course_id, assignment_id, track) VALUES (1, ?1, ?2, 'assignment'),"
        " (2, ?1, ?2, 'course'), (3, ?1, ?3, 'assignment')",
        course, essay, lab);
    // 'k1' carries a second key beside the milestone link, to show that a restart removes the link
    // alone and keeps the rest of the move. 'k2' sits in the course-track session, whose links
    // must be cleared as well.
    sql().execute(
        "INSERT INTO board_items (key, session_id, position, blocks, move) VALUES"
        " ('k1', 1, 0, '[]', json_object('milestoneId', ?1, 'kind', 'x')),"
        " ('k2', 2, 0, '[]', json_object('milestoneId', ?2)),"
        " ('k3', 3, 0, '[]', json_object('milestoneId', ?3))",
        a, b, lab_milestone);
  }
  std::vector<std::string> statuses(std::int64_t assignment) {
    std::vector<std::string> seen;
    for (const Milestone& each : list_milestones(sql(), assignment))
      seen.push_back(each.status + (each.done_at ? "+" : ""));
    return seen;
  }
  // Joins the first column of the rows, with a space after each value, hence the trailing space in
  // the expected texts. NULL is spelled out so that a cleared column can't be taken for an empty
  // text.
  std::string column(const std::string& query) {
    std::string joined;
    db::Statement rows = sql().prepare(query);
    while (rows.step()) joined += rows.get<std::optional<std::string>>(0).value_or("NULL") + " ";
    return joined;
  }
  std::string moves() { return column("SELECT move FROM board_items ORDER BY key"); }
  std::string ended() {
    return column("SELECT CASE WHEN ended_at IS NULL THEN 'open' ELSE 'ended' END FROM sessions ORDER BY id");
  }
};

TEST_F(RestartTest, OneMilestoneGoesBackWithItsReviewsAndLinks) {
  // Restarting one milestone removes its own review and link but leaves those of b.
  ASSERT_TRUE(reset_assignment_progress(sql(), essay, a));
  EXPECT_EQ(statuses(essay), (std::vector<std::string>{"todo", "done+"}));
  EXPECT_EQ(column("SELECT CAST(milestone_id AS TEXT) FROM work_reviews ORDER BY id"),
            std::to_string(b) + " " + std::to_string(lab_milestone) + " ");
  EXPECT_EQ(moves(), "{\"kind\":\"x\"} {\"milestoneId\":" + std::to_string(b) +
                         "} {\"milestoneId\":" + std::to_string(lab_milestone) + "} ");
  // Notes stay as they were when one milestone restarts; restarting the whole assignment resolves
  // them.
  EXPECT_EQ(column("SELECT status FROM work_notes ORDER BY id"), "open resolved open ");
  // The essay's reviewed_fp is cleared even though a single milestone was restarted, while the
  // lab's file keeps its value.
  EXPECT_EQ(column("SELECT reviewed_fp FROM work_files ORDER BY assignment_id"), "NULL f ");
  EXPECT_EQ(ended(), "ended open open ");
}

TEST_F(RestartTest, TheWholeAssignmentGoesBackAndItsNotesAreResolved) {
  // Without a milestone id the restart covers the assignment's whole list.
  ASSERT_TRUE(reset_assignment_progress(sql(), essay, std::nullopt));
  EXPECT_EQ(statuses(essay), (std::vector<std::string>{"todo", "todo"}));
  EXPECT_EQ(statuses(lab), std::vector<std::string>{"done+"});
  EXPECT_EQ(column("SELECT CAST(milestone_id AS TEXT) FROM work_reviews ORDER BY id"),
            std::to_string(lab_milestone) + " ");
  // Both essay links go: 'k1' keeps its other key and 'k2' becomes an empty object, although its
  // session stays open.
  EXPECT_EQ(moves(), "{\"kind\":\"x\"} {} {\"milestoneId\":" + std::to_string(lab_milestone) + "} ");
  EXPECT_EQ(column("SELECT status FROM work_notes ORDER BY id"), "resolved resolved open ");
  EXPECT_EQ(column("SELECT reviewed_fp FROM work_files ORDER BY assignment_id"), "NULL f ");
  EXPECT_EQ(ended(), "ended open open ");  // course-track sessions stay open
}

TEST_F(RestartTest, AnUnknownAssignmentOrAnotherAssignmentsMilestoneChangesNothing) {
  const std::string before = moves() + ended() + column("SELECT status FROM milestones ORDER BY id");
  EXPECT_EQ(reset_assignment_progress(sql(), essay + 100, std::nullopt).error(),
            new_ai_error("not_found", "No such assignment"));
  // The milestone exists but belongs to the lab. It is refused like an unknown one, so an id can't
  // be used to reset progress across assignments.
  EXPECT_EQ(reset_assignment_progress(sql(), essay, lab_milestone).error(),
            new_ai_error("not_found", "No such milestone"));
  EXPECT_EQ(moves() + ended() + column("SELECT status FROM milestones ORDER BY id"), before);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM work_reviews"), 3);
  // Autocommit being on means that the refusals left no transaction open on the connection.
  EXPECT_TRUE(sql().autocommit());
}

TEST_F(MilestoneStoreTest, ProgressWordsAndCountsPerAssignmentByName) {
  const std::int64_t fresh = add_assignment(course, "a-new");
  const std::int64_t answering = add_assignment(course, "b-answering");
  sql().execute("INSERT INTO assignment_setup (assignment_id) VALUES (?1)", answering);
  set_up_with_scope();  // "essay": planned, no milestones yet
  add_assignment(add_course("Other"), "elsewhere");
  std::vector<SetupProgress> progress = setup_progress_by_course(sql(), course);
  // The assignment of the other course is left out. The three remaining come by name, "a-new",
  // "b-answering", "essay", which is what the indexes below rely on.
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[0].assignment_id, fresh);
  EXPECT_EQ(progress[0].status, "new");
  EXPECT_EQ(progress[1].status, "answering");
  EXPECT_EQ(progress[2].status, "planned");
  EXPECT_EQ(progress[2].current, std::nullopt);

  add(essay, "one", "done");
  add(essay, "two", "skipped");
  add(essay, "three", "done");
  progress = setup_progress_by_course(sql(), course);
  // A skipped milestone counts neither as done nor towards the total, so done, skipped, done gives
  // 2 of 2 and the assignment is finished.
  EXPECT_EQ(progress[2].status, "done");
  EXPECT_EQ(progress[2].done, 2);
  EXPECT_EQ(progress[2].total, 2);
  EXPECT_EQ(progress[2].current, std::nullopt);

  add(essay, "four", "odd");
  add(essay, "five");
  progress = setup_progress_by_course(sql(), course);
  // Adding unfinished milestones takes the assignment back from "done" to "planned". "four" comes
  // first but has the word "odd", so it can't be current, and "five" is.
  EXPECT_EQ(progress[2].status, "planned");
  EXPECT_EQ(progress[2].total, 4);  // any word but "skipped" counts
  EXPECT_EQ(progress[2].current, "five");
  EXPECT_TRUE(setup_progress_by_course(sql(), course + 100).empty());
}

// The progress as read one assignment at a time from its milestone list.
std::vector<SetupProgress> progress_one_by_one(db::Connection& connection, std::int64_t course_id) {
  // The LEFT JOIN keeps assignments without a setup row. The first flag tells such a missing row
  // from one whose scope is NULL; the second alone would be false for both.
  db::Statement rows = connection.prepare(
      "SELECT a.id, s.assignment_id IS NOT NULL, s.scope IS NOT NULL FROM assignments a"
      " LEFT JOIN assignment_setup s ON s.assignment_id = a.id WHERE a.course_id = ?1 ORDER BY a.name, a.id");
  rows.bind_all(course_id);
  std::vector<SetupProgress> progress;
  while (rows.step()) {
    const std::vector<Milestone> milestones = list_milestones(connection, rows.get<std::int64_t>(0));
    SetupProgress entry;
    entry.assignment_id = rows.get<std::int64_t>(0);
    // "new" is decided here, because setup_status_word is given just the scope flag and the
    // milestones and can't tell that the row is missing.
    entry.status = rows.get<bool>(1) ? std::string(setup_status_word(rows.get<bool>(2), milestones)) : "new";
    for (const Milestone& each : milestones) {
      // Each comparison adds 0 or 1. A word such as "odd" therefore raises the total without
      // raising the done count.
      entry.done += each.status == "done";
      entry.total += each.status != "skipped";
    }
    if (auto current = first_todo_milestone(milestones)) entry.current = current->title;
    progress.push_back(std::move(entry));
  }
  return progress;
}

TEST_F(MilestoneStoreTest, ProgressIsOneReadWithTheAnswerOfEachAssignmentsList) {
  // Three words the store knows and two it doesn't, so both ways of computing progress have to
  // agree on unknown words too.
  const char* statuses[] = {"todo", "done", "skipped", "TODO", "odd"};
  for (int a = 0; a < 24; ++a) {
    // Names repeat, so ties go by id; some have no setup row, some no scope, some no milestones.
    const std::int64_t id = add_assignment(course, "hw" + std::to_string(a));
    // The 24 assignments share seven names: 0, 7, 14 and 21 all become "hw0". Order among them
    // then depends on the id.
    sql().execute("UPDATE assignments SET name = ?2 WHERE id = ?1", id, "hw" + std::to_string(a % 7));
    // By remainder of 4: 0 gets no setup row, 1 a row with a NULL scope, 2 and 3 a row with a
    // scope.
    if (a % 4 != 0)
      sql().execute("INSERT INTO assignment_setup (assignment_id, scope) VALUES (?1, ?2)", id,
                    a % 4 == 1 ? std::optional<std::string>() : std::optional<std::string>("{}"));
    for (int m = 0; m < a % 6; ++m) {
      const std::int64_t milestone = add(id, "m" + std::to_string(m), statuses[(a + m * 3) % 5]);
      if (a % 5 == 0) sql().execute("UPDATE milestones SET position = 0 WHERE id = ?1", milestone);
    }
  }
  // Flattens each entry to a line such as "7 planned 1/3 m2", so a mismatch prints as readable
  // text and one comparison covers both order and fields.
  const auto fields = [](const std::vector<SetupProgress>& list) {
    std::vector<std::string> out;
    out.reserve(list.size());
    for (const SetupProgress& each : list)
      out.push_back(std::to_string(each.assignment_id) + " " + each.status + " " + std::to_string(each.done) +
                    "/" + std::to_string(each.total) + " " + each.current.value_or("-"));
    return out;
  };
  EXPECT_EQ(fields(setup_progress_by_course(sql(), course)), fields(progress_one_by_one(sql(), course)));

  // Each assignment's milestones are a range of the index, for the counts and the current title.
  const std::string plan = testing::query_plan(sql(), kProgressByCourseSql);
  // m and t are the query's two uses of the milestones table. Equal results would not reveal a
  // full scan of either, so the plan is checked for an index search by assignment instead.
  EXPECT_EQ(plan.find("SCAN m\n"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("SCAN t\n"), std::string::npos) << plan;
  EXPECT_NE(plan.find("SEARCH m USING INDEX milestones_assignment (assignment_id=?)"), std::string::npos) << plan;
  EXPECT_NE(plan.find("SEARCH t USING INDEX milestones_assignment (assignment_id=?)"), std::string::npos) << plan;
}

TEST(UnixNow, IsWholeSecondsSinceTheEpoch) {
  // Taken before the reference, so the reference can't be smaller. The clock may pass into the
  // next second between the two reads, hence the allowed difference of 1.
  const auto now = unix_now();
  const auto reference =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  EXPECT_LE(reference - now, 1);
  EXPECT_GE(reference, now);
}

}  // namespace
}  // namespace ardel::setup
