// Finishing or skipping the current milestone, and what the study sessions are told.

#include <mutex>

#include <gtest/gtest.h>

#include "ai/run_async.hpp"
#include "setup/setup.hpp"
#include "support/db_fixture.hpp"

namespace ardel::setup {
namespace {

using testing::open_fresh;
using testing::TempHome;
using testing::Workers;

//! A milestone with a title and every default.
NewMilestone titled(std::string title) {
  NewMilestone milestone;
  milestone.title = std::move(title);
  return milestone;
}

//! What the hooks were called with, from whichever thread ran them.
struct HookLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
};

// Seeds a fresh database with one course, an assignment of three milestones and an open work note.
// Tests run edit_milestone on the workers with recording hooks, then look at the log, the notes
// still open or the rows.
class EditMilestoneTest : public ::testing::Test {
 protected:
  TempHome home;
  db::Database database = open_fresh(home);
  Workers workers;
  HookLog log;
  std::int64_t course = 0;
  std::int64_t essay = 0;
  std::vector<std::int64_t> ids;

  template <class Work>
  auto sql(Work&& work) {
    auto guard = database.lock();
    return work(guard.connection());
  }

  EditMilestoneTest() {
    sql([&](db::Connection& connection) {
      connection.execute("INSERT INTO courses (name, folder) VALUES ('Bio', '/bio')");
      course = connection.last_insert_rowid();
      connection.execute("INSERT INTO assignments (course_id, name, folder) VALUES (?1, 'Essay', 'essay')",
                         course);
      essay = connection.last_insert_rowid();
      // Appended in plan order, so ids[0] is the current milestone at the start and the index into
      // ids follows the positions.
      for (const char* title : {"first", "second", "third"})
        ids.push_back(append_milestone(connection, essay, titled(title)));
      connection.execute(
          "INSERT INTO work_notes (assignment_id, rel_path, line, text) VALUES (?1, 'a.py', 1, 'n')", essay);
      return 0;
    });
  }
  MilestoneFinishedHooks hooks() {
    MilestoneFinishedHooks recording;
    recording.record_event_in_open_sessions = [this](db::Connection&, std::int64_t assignment,
                                                     const std::string& title) {
      log.add("event " + std::to_string(assignment) + " " + title);
    };
    // A coroutine lambda keeps its captured this in the closure and not in the coroutine's frame,
    // so the hooks have to live until the run is over; the parameters are taken by value and
    // travel with the frame.
    recording.reflect_on_milestone = [this](std::string done, std::int64_t course_id,
                                            std::optional<std::string> next) -> asio::awaitable<void> {
      log.add("reflect " + done + " " + std::to_string(course_id) + " " + next.value_or("(none)"));
      co_return;
    };
    return recording;
  }
  // An argument without a value leaves its field as it is, so a call can change the status alone
  // or together with the title.
  Expected<Unit, AiError> edit(std::int64_t id, std::optional<std::string> status,
                               std::optional<std::string> title = std::nullopt) {
    return workers.run(edit_milestone(
        database, MilestoneEdit{id, std::move(title), std::nullopt, std::nullopt, std::move(status)}, hooks()));
  }
  std::string open_notes() {
    return std::to_string(sql([&](db::Connection& connection) {
      return connection.query_value<std::int64_t>("SELECT COUNT(*) FROM work_notes WHERE status = 'open'");
    }));
  }
};

TEST_F(EditMilestoneTest, OnlyFinishingTheCurrentMilestoneTellsTheSessions) {
  struct Case {
    std::size_t milestone;
    std::optional<std::string> status;
    bool tells;
  };
  // The cases run in sequence on the same rows: the first marks second as done for good, which the
  // last edit below relies on. An unknown status word is accepted without an error but doesn't
  // finish anything.
  const Case cases[] = {
      {1, "done", false},      // not current: only the row changes
      {0, "todo", false},      // current, but not finished
      {0, "finished", false},  // not a status word
      {0, std::nullopt, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::to_string(each.milestone) + " " + each.status.value_or("(none)"));
    ASSERT_TRUE(edit(ids[each.milestone], each.status));
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(open_notes(), "1");
  }
  // The second is done already, so finishing the first names the third as the next one.
  ASSERT_TRUE(edit(ids[0], "done", " First! "));
  // The sessions hear the title from before the edit, first, while the row gets the trimmed new
  // one, First!. The event comes before the reflection.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"event " + std::to_string(essay) + " first",
                                                 "reflect first " + std::to_string(course) + " third"}));
  EXPECT_EQ(open_notes(), "0");
  const auto milestones = sql([&](db::Connection& connection) { return list_milestones(connection, essay); });
  EXPECT_EQ(milestones[0].title, "First!");
  EXPECT_EQ(milestones[0].status, "done");
}

TEST_F(EditMilestoneTest, SkippingTheLastCurrentMilestonePassesNoNextTitle) {
  sql([&](db::Connection& connection) {
    return connection.execute("UPDATE milestones SET status = 'done' WHERE id IN (?1, ?2)", ids[0], ids[1]);
  });
  // Skipping ends a milestone just as done does; with nothing left to do, the reflection still
  // runs but gets no next title.
  ASSERT_TRUE(edit(ids[2], "skipped"));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"event " + std::to_string(essay) + " third",
                                                 "reflect third " + std::to_string(course) + " (none)"}));
}

TEST_F(EditMilestoneTest, TheCurrentMilestoneIsDecidedByPositionThenId) {
  // Equal positions: the smaller id is current, whatever a position-only test would say.
  sql([&](db::Connection& connection) { return connection.execute("UPDATE milestones SET position = 0"); });
  // second shares position 0 with first but has the larger id, so finishing it tells the sessions
  // nothing.
  ASSERT_TRUE(edit(ids[1], "done"));
  EXPECT_TRUE(log.calls.empty());
  ASSERT_TRUE(edit(ids[0], "done"));
  EXPECT_EQ(log.calls.size(), 2u);
}

TEST_F(EditMilestoneTest, AnUnknownMilestoneChangesNothingAndAnswersNull) {
  // Ids grow from ids[0], so ten past the last belongs to no row; the edit still counts as a
  // success.
  ASSERT_TRUE(edit(ids[2] + 10, "done"));
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(EditMilestoneTest, AFailingSessionEventAnswersItsErrorAndKeepsTheEdit) {
  auto failing = hooks();
  // Writing to a table that doesn't exist makes SQLite fail inside the hook, after the open notes
  // were closed; the reflection hook stays the recording one.
  failing.record_event_in_open_sessions = [](db::Connection& connection, std::int64_t, const std::string&) {
    connection.execute("INSERT INTO no_such_table VALUES (1)");
  };
  const auto answered = workers.run(
      edit_milestone(database, MilestoneEdit{ids[0], std::nullopt, std::nullopt, std::nullopt, "done"}, failing));
  ASSERT_FALSE(answered);
  EXPECT_EQ(answered.error().kind, "server");
  EXPECT_NE(answered.error().message.find("no_such_table"), std::string::npos);
  EXPECT_EQ(open_notes(), "0");  // written before the failure, kept
  // The recording reflection would have left an entry, so an empty log shows that it isn't reached
  // once the event has failed.
  EXPECT_TRUE(log.calls.empty());
}

}  // namespace
}  // namespace ardel::setup
