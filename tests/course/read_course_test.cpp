// Reading a course through the scripted AI component.

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "reading_fixture.hpp"

namespace ardel::course {
namespace {

using testing::call_json;
using testing::CourseAiTest;
using testing::ProgressLog;

// Runs read_course against files on disk and a scripted component, then checks the report, the
// progress lines, the ledger and the stored model. Each test adds its files, passes the
// component's replies to link and then starts a read; requests() has nothing to look at before
// link has run. A run takes the syllabus first, because each assignment request carries the
// concepts and assessment titles found in it. What was stored by earlier runs decides which files
// are sent again.
const Json kSyllabusData =
    testing::calculus_syllabus("2025-03-01", Json::array({testing::syllabus_unit("Limits", "continuity"),
                                                          testing::syllabus_unit("Derivatives", "chain rule")}));

Json syllabus_rule(Json data = kSyllabusData) {
  // The last argument is a note, which the report must pass on to the student.
  return testing::reading_rule("readSyllabus", std::move(data), Json::array({"Check the term."}));
}

Json assignment_rule(const std::string& folder, Json data) {
  Json rule = testing::reading_rule("readAssignment", std::move(data), Json::array({"Due date guessed."}));
  // Limits the rule to requests for this folder, so each assignment gets its own answer whatever
  // order the requests arrive in.
  rule["params"] = {{"folder", folder}};
  return rule;
}

// The default "Essay" is the title of the assessment in the syllabus data, so the assignment gets
// linked to it. With nullopt it stays unlinked.
Json assignment_data(const std::string& summary, std::optional<std::string> matches = "Essay") {
  return testing::assignment_reading(
      summary, std::move(matches),
      Json::array({{{"label", "1"}, {"text", "Why limits?"}, {"concepts", Json::array({"continuity"})}}}));
}

class ReadCourseTest : public CourseAiTest {
 protected:
  ProgressLog progress;

  Expected<CourseReadReport, AiError> read(AiProcess& ai, bool force = false) {
    // Blocks until the run has ended, so a test can check its effects straight away.
    return workers.run(read_course(database, ai, progress.sink(), course_id, force));
  }
  void add_two_assignments() {
    add_file("essay/brief.txt", "Write about limits.");
    // Holds only whitespace, so it must be left out of the files sent for the essay.
    add_file("essay/notes.txt", "  \n ");
    add_file("lab/lab.txt", "Measure slopes.");
  }
  std::vector<Json> standard_rules() {
    return {syllabus_rule(), assignment_rule("essay", assignment_data("An essay")),
            assignment_rule("lab", assignment_data("A lab", std::nullopt))};
  }
};

TEST_F(ReadCourseTest, ReadsTheSyllabusAndEachAssignmentWithProgressAndLedger) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  add_two_assignments();
  auto ai = link(standard_rules());
  const auto report = read(*ai);
  ASSERT_TRUE(report) << report.error().message;

  EXPECT_EQ(report->units, 2u);
  EXPECT_EQ(report->assessments, 1u);
  EXPECT_EQ(report->assignments_read, 2u);
  EXPECT_EQ(report->skipped, 0u);
  EXPECT_TRUE(report->problems.empty());
  // The syllabus note comes first and has no prefix. Assignments follow with the most recently
  // changed first, and lab's file was added last.
  EXPECT_EQ(report->notes,
            (std::vector<std::string>{"Check the term.", "lab: Due date guessed.", "essay: Due date guessed."}));
  EXPECT_EQ(progress.lines().front(), "Reading the syllabus 0/3");
  EXPECT_EQ(progress.lines().back(), "Done 3/3");
  // The total of 3 is the syllabus plus two assignments. The four lines are the opening one, two
  // in between and the closing one.
  ASSERT_EQ(progress.lines().size(), 4u);
  EXPECT_EQ(ledger(), (std::vector<std::string>{"reader/ingest", "reader/ingest", "reader/ingest"}));

  const auto syllabus = requests("readSyllabus");
  ASSERT_EQ(syllabus.size(), 1u);
  EXPECT_EQ(syllabus[0]["courseName"], "calc folder");
  EXPECT_EQ(syllabus[0]["text"], "Calculus syllabus text");
  EXPECT_EQ(syllabus[0]["today"], today_string());
  EXPECT_EQ(syllabus[0]["reader"]["access"]["secret"], "token-1");
  const auto assignments = requests("readAssignment");
  ASSERT_EQ(assignments.size(), 2u);
  // The two assignment requests may arrive in either order, so the essay is found by its folder.
  const Json& essay = assignments[0]["folder"] == "essay" ? assignments[0] : assignments[1];
  EXPECT_EQ(essay["files"], (Json{{{"name", "brief.txt"}, {"text", "Write about limits."}}}));
  EXPECT_EQ(essay["concepts"], (Json{"continuity", "chain rule"}));
  EXPECT_EQ(essay["assessments"], (Json{"Essay"}));

  const CourseModel model = this->model();
  EXPECT_EQ(model.title, "Calculus");
  ASSERT_EQ(model.assignments.size(), 2u);
  EXPECT_EQ(model.assignments[0].summary, "An essay");
  EXPECT_EQ(model.assignments[0].assessment_id, model.assessments.at(0).id);
  EXPECT_EQ(model.assignments[0].due, "2025-03-01");
  EXPECT_FALSE(model.assignments[1].assessment_id);
}

TEST_F(ReadCourseTest, UnchangedFilesAreNotSentAgainUnlessForced) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  add_two_assignments();
  // This assignment has no readable text, so there is nothing to send for it, and it counts as
  // skipped in every run, forced or not.
  add_file("empty/blank.txt", "   ");
  auto ai = link(standard_rules());
  ASSERT_TRUE(read(*ai));
  const auto sent = standin().requests().size();

  const auto again = read(*ai);
  ASSERT_TRUE(again);
  EXPECT_EQ(standin().requests().size(), sent);
  EXPECT_EQ(again->assignments_read, 0u);
  // Essay and lab are unchanged and the third has no text. The unit and assessment counts below
  // still describe the stored outline, although no syllabus was sent in this run.
  EXPECT_EQ(again->skipped, 3u);
  EXPECT_EQ(again->units, 2u);
  EXPECT_EQ(again->assessments, 1u);

  const auto forced = read(*ai, true);
  ASSERT_TRUE(forced);
  // The three extra requests are the syllabus, the essay and the lab.
  EXPECT_EQ(standin().requests().size(), sent + 3);
  EXPECT_EQ(forced->assignments_read, 2u);
  EXPECT_EQ(forced->skipped, 1u);  // the assignment without readable text
}

TEST_F(ReadCourseTest, ANewSyllabusReadsUnchangedAssignmentsAgainAndRelinksThem) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  add_file("essay/brief.txt", "Write about limits.");
  auto ai = link(standard_rules());
  ASSERT_TRUE(read(*ai));
  // Only the syllabus changes, yet the essay must be sent again, since its request and its link
  // depend on the outline. The link checked below has to point to an assessment of the new one.
  rewrite_file("syllabus.txt", "Calculus syllabus, second edition");
  const auto report = read(*ai);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->assignments_read, 1u);
  EXPECT_EQ(requests("readAssignment").size(), 2u);
  const CourseModel model = this->model();
  EXPECT_EQ(model.assignments.at(0).assessment_id, model.assessments.at(0).id);
}

TEST_F(ReadCourseTest, WithoutASyllabusTheAssignmentsAreStillRead) {
  add_two_assignments();
  auto ai = link(standard_rules());
  const auto report = read(*ai);
  ASSERT_TRUE(report);
  // A missing syllabus is a problem in the report, not an error that ends the run. The assignments
  // then go out with an empty list of concepts.
  EXPECT_EQ(report->problems,
            std::vector<std::string>{"No syllabus found. Add a file with \"syllabus\" in its name, then rescan."});
  EXPECT_EQ(report->assignments_read, 2u);
  EXPECT_TRUE(requests("readSyllabus").empty());
  EXPECT_EQ(requests("readAssignment").at(0)["concepts"], Json::array());
}

TEST_F(ReadCourseTest, ABlankSyllabusIsReportedNotSentAndTheOutlineStays) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  auto ai = link(standard_rules());
  ASSERT_TRUE(read(*ai));
  rewrite_file("syllabus.txt", " \n\t\n");
  const auto report = read(*ai);
  ASSERT_TRUE(report);
  // The file is named as a problem and nothing is sent: the single request counted below is from
  // the first run, whose two units remain.
  EXPECT_EQ(report->problems, std::vector<std::string>{"syllabus.txt: couldn't read it"});
  EXPECT_EQ(requests("readSyllabus").size(), 1u);
  EXPECT_EQ(report->units, 2u);
}

TEST_F(ReadCourseTest, ACourseWithoutAssignmentsCountsOneStep) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  auto ai = link(standard_rules());
  ASSERT_TRUE(read(*ai));
  // The total is one for the syllabus plus the number of assignments, here none.
  EXPECT_EQ(progress.lines(), (std::vector<std::string>{"Reading the syllabus 0/1", "Done 1/1"}));
}

// The name becomes part of the test's name, where GoogleTest does not accept spaces or punctuation
// such as hyphens.
struct SyllabusFailure {
  const char* name;
  Json rule;
  const char* kind;
};

std::string case_name(const ::testing::TestParamInfo<SyllabusFailure>& test) { return test.param.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second Test base
// beside the one from the fixture.
class SyllabusFailureTest : public ReadCourseTest, public ::testing::WithParamInterface<SyllabusFailure> {};

TEST_P(SyllabusFailureTest, EndsTheRunWithoutDoneAfterRecordingTheCalls) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  add_file("essay/brief.txt", "Write about limits.");
  auto ai = link({GetParam().rule, assignment_rule("essay", assignment_data("s"))});
  const auto report = read(*ai);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().kind, GetParam().kind);
  EXPECT_TRUE(requests("readAssignment").empty());
  // The total of 2 counts the essay, but the run stops before reaching it and reports no "Done".
  EXPECT_EQ(progress.lines(), std::vector<std::string>{"Reading the syllabus 0/2"});
  // The call is recorded even though its reply was unusable, so the ledger must be written before
  // the data is judged.
  EXPECT_EQ(ledger(), std::vector<std::string>{"reader/ingest"});
  EXPECT_FALSE(model().title);
  // A stored fingerprint would make the next run take this syllabus as already read and pass over
  // it.
  EXPECT_FALSE(run_sql([&](db::Connection& sql) { return course::syllabus_fingerprint(sql, course_id); }));
}

// The first reply is an error, whose kind is passed through. The other two are successful replies
// with data of the wrong shape or with none, and both become "invalid_output".
INSTANTIATE_TEST_SUITE_P(
    Replies, SyllabusFailureTest,
    ::testing::Values(
        SyllabusFailure{
            "ErrorReply",
            {{"method", "readSyllabus"},
             {"error", {{"kind", "rate_limit"}, {"message", "Slow down."}, {"calls", {call_json("reader")}}}}},
            "rate_limit"},
        SyllabusFailure{"DataThatDoesNotFit", syllabus_rule(Json{{"code", 3}}), "invalid_output"},
        SyllabusFailure{
            "NoData", {{"method", "readSyllabus"}, {"result", {{"calls", {call_json()}}}}}, "invalid_output"}),
    case_name);

TEST_F(ReadCourseTest, AFailedAssignmentIsAProblemAndTheOthersAreStillRead) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  add_file("broken/a.txt", "Broken brief");
  add_file("essay/brief.txt", "Write about limits.");
  add_file("odd/a.txt", "Odd brief");
  // Two ways to fail, an error reply for one folder and data that cannot be decoded for another,
  // must both leave the essay unaffected.
  auto ai = link({syllabus_rule(),
                  {{"method", "readAssignment"},
                   {"params", {{"folder", "broken"}}},
                   {"error", {{"kind", "server"}, {"message", "The model failed."}}}},
                  assignment_rule("odd", Json{{"summary", 1}}),
                  assignment_rule("essay", assignment_data("An essay"))});
  const auto report = read(*ai);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->assignments_read, 1u);
  EXPECT_EQ(report->skipped, 0u);
  ASSERT_EQ(report->problems.size(), 2u);  // the most recently changed assignment comes first
  // Compares only the start of the message, since the rest is the decoder's own wording.
  EXPECT_EQ(report->problems[0].rfind("odd: invalid type", 0), 0u) << report->problems[0];
  EXPECT_EQ(report->problems[1], "broken: The model failed.");
  const std::int64_t odd = assignment_id("odd");
  // Without a fingerprint the assignment still counts as unread, so the next run tries it again.
  EXPECT_FALSE(run_sql([&](db::Connection& sql) { return course::assignment_read_fingerprint(sql, odd); }));
  const auto again = read(*ai);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->skipped, 1u);  // only the essay is unchanged and read
}

TEST_F(ReadCourseTest, ASignedOutStudentGetsTheRouteErrorBeforeAnyEvent) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  // Without a session key the run must fail before its first progress event, so that no reading is
  // announced that cannot start.
  auto ai = link(standard_rules(), false);
  const auto report = read(*ai);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().kind, "auth");
  EXPECT_TRUE(progress.lines().empty());
}

TEST_F(ReadCourseTest, AnUnknownCourseIsNotFound) {
  auto ai = link(standard_rules());
  // Calls read_course directly because the read helper always passes the fixture's own course.
  const auto report = workers.run(read_course(database, *ai, progress.sink(), course_id + 7, false));
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error(), new_ai_error("not_found", "No such course"));
}

TEST_F(ReadCourseTest, TheDatabaseStaysFreeWhileTheComponentThinks) {
  add_file("syllabus.txt", "Calculus syllabus text", true);
  Json slow = syllabus_rule();
  // Keeps the reply back long enough for the test to take the lock while the run is still waiting.
  slow["delayMs"] = 1500;
  auto ai = link({slow});
  // Starts the run without waiting for it. The loop below then waits until the request has
  // arrived, so the lock is tried while the component is holding back its answer.
  auto pending = workers.start(read_course(database, *ai, progress.sink(), course_id, false));
  while (requests("readSyllabus").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  {
    auto guard = database.lock();  // blocks until the end of the run if the body holds it
    EXPECT_EQ(guard->query_value<std::int64_t>("SELECT COUNT(*) FROM courses"), 1);
  }
  // One line means that the run is still at the syllabus; a finished run would have added "Done".
  EXPECT_TRUE(progress.lines().size() == 1u) << "the lock was only free after the run";
  // Waits for the run to end before ai, a local that the run uses by reference, is destroyed.
  EXPECT_TRUE(pending.get());
}

}  // namespace
}  // namespace ardel::course
