/*
 * Sends commands by name, with a JSON or raw body, through Application::invoke_dispatch and
 * compares the answers, as text, with the expected ones. The fixture keeps one application over
 * test_table() for a whole suite, while each test has its own Answers, whose responders record
 * text, tag and answering thread under a lock. Parameterised suites check name matching, argument
 * decoding and the forms of answers; the plain tests check which thread answers, in what order,
 * and that waiting commands leave the workers free. Tests that hold a command back set
 * current_gate before dispatching it and open the gate afterwards.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lib/lib.hpp"
#include "lib_fixture.hpp"
#include "support/temp_home.hpp"
#include "test_table.hpp"

namespace ardel::testing {
namespace {

// One data folder and one application for each suite: setting up is the slow part.
class DispatchTest : public ::testing::Test {
 protected:
  // The home folder is made first, so it is in place when the application is set up, and the host
  // exists before setup_hook takes it by reference.
  static void SetUpTestSuite() {
    home = std::make_unique<TempHome>();
    host = std::make_unique<RecordingHost>();
    app = std::make_unique<Application>(AppOptions{}, test_table());
    ASSERT_TRUE(app->setup_hook(*host).has_value());
  }
  // Runs in the reverse order of set-up: the application goes while the host it was given and the
  // folder it worked in still exist.
  static void TearDownTestSuite() {
    app.reset();
    host.reset();
    home.reset();
  }
  // The gate's channel belongs to the runtime's pools; it goes before they do.
  void TearDown() override { current_gate.reset(); }

  //! Dispatches one call and gives back whether the table handled it.
  bool dispatch(const std::string& command, const std::string& body, const std::string& tag = "",
                bool raw = false) {
    // The responder inside the call points back at this test's answers. An asynchronous command
    // may still be running when this returns, so true means only that the name was found, not that
    // an answer has come.
    shell::Invocation call = answers.call(command, body, tag, raw);
    return app->invoke_dispatch(call);
  }

  //! Dispatches one call and waits for its one answer.
  std::string answer_of(const std::string& command, const std::string& body, bool raw = false) {
    // The count taken before the call is also the index of the answer to come. With two answers
    // already received, this waits for three and returns received[2]. It works only while no other
    // call is outstanding, because another call's answer could land in that place.
    const std::size_t before = answers.count();
    EXPECT_TRUE(dispatch(command, body, "", raw));
    const auto received = answers.wait_for(before + 1);
    return received.size() > before ? received[before].answer : "no answer";
  }

  // The derived suites inherit these same static objects rather than getting their own, so each
  // suite's tear-down empties them before the next suite's set-up fills them again.
  static inline std::unique_ptr<TempHome> home;
  static inline std::unique_ptr<RecordingHost> host;
  static inline std::unique_ptr<Application> app;
  // New for each test, unlike the application, so counts start at zero. Responders hold a pointer
  // to it, so a test has to wait for the answers of the calls it dispatched before it ends.
  Answers answers;
};

// ---- names ------------------------------------------------------------------------------

struct NameCase {
  // Sent exactly as given, including spaces, letter case and embedded NUL bytes.
  std::string sent;
  bool handled;
};

// Pairs each name with whether the table should take it; the body is the same for all of them.
class NameMatching : public DispatchTest, public ::testing::WithParamInterface<NameCase> {};

// Builds the call by hand instead of using dispatch(), because a refused call must be looked at
// after invoke_dispatch has returned.
TEST_P(NameMatching, WholeNameByteForByte) {
  shell::Invocation call = answers.call(GetParam().sent, "{}");
  EXPECT_EQ(app->invoke_dispatch(call), GetParam().handled);
  if (!GetParam().handled) {
    // Given back untouched, so that the bridge can answer it with the name as sent.
    EXPECT_EQ(call.command, GetParam().sent);
    // A refused call must also keep a working responder. It is used here in the bridge's place,
    // and the answer is counted without waiting because it is recorded on this thread.
    EXPECT_EQ(call.body, "{}");
    call.responder.respond(shell::Answer::json("null"));
    EXPECT_EQ(answers.count(), 1u) << "the responder was not used";
  } else {
    // Any answer counts as handled, an error too: read_course gets no courseId here and still
    // answers. It does so from another thread, hence the wait.
    EXPECT_EQ(answers.wait_for(1).size(), 1u);
  }
}

// The refused names are near misses: other letter case, a space at either end, a letter too few or
// too many, and nothing at all. The NUL case gives its length, 13, for the 12 letters and the NUL;
// without it the string would end at the NUL and be the valid name.
INSTANTIATE_TEST_SUITE_P(Names, NameMatching,
                         ::testing::Values(NameCase{"list_courses", true}, NameCase{"List_courses", false},
                                           NameCase{"list_courses ", false}, NameCase{" list_courses", false},
                                           NameCase{"LIST_COURSES", false}, NameCase{"list_course", false},
                                           NameCase{"list_coursess", false}, NameCase{"", false},
                                           NameCase{std::string("list_courses\0", 13), false},
                                           NameCase{"read_course", true}));

// ---- arguments --------------------------------------------------------------------------

struct ArgumentCase {
  // Becomes part of the test's name through the generator at the end of each list, so it must be
  // unique in its list and hold only letters, digits and underscores.
  std::string label;
  std::string command;
  std::string body;
  // Written as shown() gives it, with the prefix ok:, err: or bytes:. The raw_bytes case needs an
  // explicit length of 8, six for the prefix and two for the data, because one data byte is NUL.
  std::string answer;
  // True sends the body as a bytes payload instead of JSON text. It stands last with a default so
  // that the other cases can leave it out.
  bool raw = false;
};

// Serves two lists: Cases varies the body sent, and Answers varies what the command gives back.
class ArgumentDecoding : public DispatchTest, public ::testing::WithParamInterface<ArgumentCase> {};

// Compares the whole text, so the order of keys and the spelling of numbers count: a whole number
// sent for an f64 has to come back as 3.0, not 3.
TEST_P(ArgumentDecoding, AnswersExactly) {
  EXPECT_EQ(answer_of(GetParam().command, GetParam().body, GetParam().raw), GetParam().answer);
}

// Shared by the cases where no courseId can be found: an empty object, a key in other letter case,
// an array, and text that is not JSON at all. The last two get no message of their own.
const std::string kMissingCourse =
    R"(err:"invalid args `courseId` for command `list_files`: command list_files missing required key courseId")";

// The limit case puts 255 arrays inside the outer object, 256 levels in all, and passes. The deep
// cases name the command's first argument although the nesting sits under another key. For
// integers, the lowest i64 is accepted and 9223372036854775808, one above the highest, is refused.
// In the repeated key case the first value would be refused as text, so an answer with 4 shows
// that the later one is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentDecoding,
    ::testing::Values(
        ArgumentCase{"required_present", "list_files", R"({"courseId":3})",
                     R"(ok:{"assignmentId":"absent","courseId":3})"},
        ArgumentCase{"optional_null", "list_files", R"({"courseId":3,"assignmentId":null})",
                     R"(ok:{"assignmentId":"absent","courseId":3})"},
        ArgumentCase{"optional_given_extra_ignored", "list_files",
                     R"({"courseId":-9223372036854775808,"assignmentId":7,"other":[1]})",
                     R"(ok:{"assignmentId":7,"courseId":-9223372036854775808})"},
        ArgumentCase{"repeated_key_keeps_later", "list_files", R"({"courseId":"x","courseId":4})",
                     R"(ok:{"assignmentId":"absent","courseId":4})"},
        ArgumentCase{"lone_surrogate_beside_it", "list_files", R"({"courseId":3,"note":"\ud800"})",
                     R"(ok:{"assignmentId":"absent","courseId":3})"},
        ArgumentCase{"required_missing", "list_files", "{}", kMissingCourse},
        ArgumentCase{"key_case_matters", "list_files", R"({"CourseId":3})", kMissingCourse},
        ArgumentCase{"not_an_object", "list_files", "[3]", kMissingCourse},
        ArgumentCase{"not_json", "list_files", "courseId=3", kMissingCourse},
        ArgumentCase{"nested_to_the_limit", "list_files",
                     R"({"courseId":3,"x":)" + std::string(255, '[') + std::string(255, ']') + "}",
                     R"(ok:{"assignmentId":"absent","courseId":3})"},
        ArgumentCase{"nested_too_deep", "list_files",
                     R"({"courseId":3,"x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
                     R"(err:"invalid args `courseId` for command `list_files`: nesting deeper than 256 levels")"},
        ArgumentCase{
            "feedback_meta_too_deep", "send_feedback",
            R"({"kind":"bug","text":"t","meta":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
            R"(err:"invalid args `kind` for command `send_feedback`: nesting deeper than 256 levels")"},
        ArgumentCase{
            "bytes_payload", "list_files", "\x01\x02",
            R"(err:"invalid args `courseId` for command `list_files`: command list_files expected a value for key courseId but the IPC call used a bytes payload")",
            true},
        ArgumentCase{
            "integer_as_digit_string", "list_files", R"({"courseId":"3"})",
            R"(err:"invalid args `courseId` for command `list_files`: invalid type: string \"3\", expected i64")"},
        ArgumentCase{
            "integer_null", "list_files", R"({"courseId":null})",
            R"(err:"invalid args `courseId` for command `list_files`: invalid type: null, expected i64")"},
        ArgumentCase{
            "integer_with_fraction", "list_files", R"({"courseId":1.5})",
            R"(err:"invalid args `courseId` for command `list_files`: invalid type: floating point `1.5`, expected i64")"},
        ArgumentCase{
            "integer_above_range", "list_files", R"({"courseId":9223372036854775808})",
            R"(err:"invalid args `courseId` for command `list_files`: invalid value: integer `9223372036854775808`, expected i64")"},
        ArgumentCase{
            "first_bad_argument_wins", "list_files", R"({"courseId":"a","assignmentId":"b"})",
            R"(err:"invalid args `courseId` for command `list_files`: invalid type: string \"a\", expected i64")"},
        ArgumentCase{
            "optional_of_wrong_type", "list_files", R"({"courseId":1,"assignmentId":true})",
            R"(err:"invalid args `assignmentId` for command `list_files`: invalid type: boolean `true`, expected i64")"},
        ArgumentCase{"no_arguments_any_object", "list_courses", R"({"x":1})", "ok:[]"},
        ArgumentCase{"no_arguments_not_an_object", "list_courses", "7", "ok:[]"},
        ArgumentCase{"no_arguments_bytes", "list_courses", "\x01", "ok:[]", true},
        ArgumentCase{"json_value_null", "session_event", R"({"sessionId":1,"event":null})",
                     R"(ok:{"event":null,"itemKey":"absent"})"},
        ArgumentCase{"json_value_any", "session_event", R"({"sessionId":1,"itemKey":"k","event":{"type":"flip"}})",
                     R"(ok:{"event":{"type":"flip"},"itemKey":"k"})"},
        ArgumentCase{
            "json_value_missing", "session_event", R"({"sessionId":1})",
            R"(err:"invalid args `event` for command `session_event`: command session_event missing required key event")"},
        ArgumentCase{"text_list", "add_course_files", R"({"courseId":1,"paths":["a",""]})", R"(ok:["a",""])"},
        ArgumentCase{
            "text_list_bad_element", "add_course_files", R"({"courseId":1,"paths":["a",2]})",
            R"(err:"invalid args `paths` for command `add_course_files`: invalid type: integer `2`, expected a string")"},
        ArgumentCase{
            "text_list_not_a_list", "add_course_files", R"({"courseId":1,"paths":"a"})",
            R"(err:"invalid args `paths` for command `add_course_files`: invalid type: string \"a\", expected a sequence")"},
        ArgumentCase{"integer_list", "reorder_milestones", R"({"assignmentId":1,"ids":[3,1,2]})", "ok:[3,1,2]"},
        ArgumentCase{
            "integer_list_null", "reorder_milestones", R"({"assignmentId":1,"ids":null})",
            R"(err:"invalid args `ids` for command `reorder_milestones`: invalid type: null, expected a sequence")"},
        ArgumentCase{"record", "add_milestone", R"({"assignmentId":1,"milestone":{"title":"Draft"}})",
                     R"(ok:{"kind":"build","title":"Draft"})"},
        ArgumentCase{"record_missing_field", "add_milestone", R"({"assignmentId":1,"milestone":{"detail":"x"}})",
                     R"(err:"invalid args `milestone` for command `add_milestone`: missing field `title`")"},
        ArgumentCase{
            "record_wrong_type", "add_milestone", R"({"assignmentId":1,"milestone":5})",
            R"(err:"invalid args `milestone` for command `add_milestone`: invalid type: integer `5`, expected struct NewMilestone")"}),
    [](const auto& test_case) { return test_case.param.label; });

// ---- answers ----------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Answers, ArgumentDecoding,
    ::testing::Values(
        ArgumentCase{"text_error", "class_base", R"({"base":"/nope"})", R"(err:"Can't use /nope")"},
        ArgumentCase{"error_value", "course_model", R"({"courseId":1})",
                     R"(err:{"kind":"not_found","message":"No such course"})"},
        ArgumentCase{"database_failure_as_text", "remove_course", R"({"courseId":1})",
                     R"(err:"database is locked")"},
        ArgumentCase{"database_failure_as_value", "delete_assessment", R"({"id":1})",
                     R"(err:{"kind":"server","message":"database is locked"})"},
        ArgumentCase{"aborted_without_error_form", "inspect_paths", R"({"paths":[]})",
                     R"(err:"reading folder: Permission denied")"},
        ArgumentCase{"nothing_is_null", "resolve_note", R"({"id":1})", "ok:null"},
        ArgumentCase{"none_is_null", "due_count", "{}", "ok:null"},
        ArgumentCase{"raw_bytes", "read_file_bytes", R"({"fileId":1})", std::string("bytes:\x00\xff", 8)},
        ArgumentCase{"async_arguments", "read_course", R"({"courseId":2,"force":false})",
                     R"(ok:{"courseId":2,"force":false})"},
        ArgumentCase{
            "async_bool_wrong_type", "read_course", R"({"courseId":2,"force":"yes"})",
            R"(err:"invalid args `force` for command `read_course`: invalid type: string \"yes\", expected a boolean")"},
        ArgumentCase{"number_whole", "transcribe", R"({"audio":"","mime":"audio/webm","seconds":3})", "ok:3.0"},
        ArgumentCase{
            "number_as_text", "transcribe", R"({"audio":"","mime":"audio/webm","seconds":"3"})",
            R"(err:"invalid args `seconds` for command `transcribe`: invalid type: string \"3\", expected f64")"},
        ArgumentCase{"optional_json_value_missing", "send_feedback", R"({"kind":"bug","text":"t"})",
                     R"(ok:"absent")"},
        ArgumentCase{"optional_json_value_given", "send_feedback", R"({"kind":"bug","text":"t","meta":{"a":1}})",
                     R"(ok:{"a":1})"},
        ArgumentCase{"async_no_arguments", "account_status", "[]", "ok:null"},
        ArgumentCase{"async_database_failure", "end_session", R"({"sessionId":1})",
                     R"(err:{"kind":"server","message":"disk I/O error"})"},
        ArgumentCase{"blocking_pool", "peek_files", R"({"paths":["a"]})",
                     R"(ok:{"peekedElsewhere":true,"resumedOnWorker":true})"},
        ArgumentCase{"blocking_pool_failure", "peek_files", R"({"paths":[]})", R"(err:"nothing to peek")"}),
    [](const auto& test_case) { return test_case.param.label; });

// Arguments are all decoded before the body is called, so one bad argument is enough to keep it
// from running.
TEST_F(DispatchTest, BadArgumentNeverRunsTheBody) {
  // The counter is not part of the fixture and earlier tests also call list_files, so it is set
  // back first.
  list_files_runs = 0;
  // The first argument is good and only the second is bad, which shows that the body does not
  // start after the first has been decoded.
  answer_of("list_files", R"({"courseId":1,"assignmentId":"x"})");
  answer_of("list_files", "{}");
  EXPECT_EQ(list_files_runs, 0);
  // A good call has to move the counter; otherwise the zero above would also hold for a counter
  // that never changes.
  answer_of("list_files", R"({"courseId":1})");
  EXPECT_EQ(list_files_runs, 1);
}

// ---- synchronous and asynchronous hand-over -----------------------------------------------

TEST_F(DispatchTest, SynchronousCommandAnswersBeforeReturningOnTheCallingThread) {
  // The count on the next line is read without waiting, so the test fails if the answer comes only
  // after invoke_dispatch has returned. The later wait_for finds the answer already there and
  // merely fetches it.
  ASSERT_TRUE(dispatch("list_files", R"({"courseId":1})"));
  ASSERT_EQ(answers.count(), 1u);
  EXPECT_EQ(answers.wait_for(1)[0].thread, std::this_thread::get_id());
}

// Dispatches a command that waits and then one that does not. Answers keeps arrival order, so the
// tags show which body finished first whatever the order of dispatch.
TEST_F(DispatchTest, AsynchronousAnswersComeInTheOrderBodiesFinish) {
  // Has to be in place before the first wait_for_gate is dispatched, since that command finds the
  // gate through this variable.
  current_gate = std::make_unique<Gate>(app->runtime().workers());
  ASSERT_TRUE(dispatch("wait_for_gate", R"({"name":"first"})", "first"));
  ASSERT_TRUE(dispatch("read_course", R"({"courseId":1,"force":true})", "second"));
  const auto early = answers.wait_for(1);
  ASSERT_EQ(early.size(), 1u);
  EXPECT_EQ(early[0].tag, "second");

  // Opened only after the second command's answer has been seen, so the first cannot overtake it
  // by chance.
  current_gate->open(1);
  const auto all = answers.wait_for(2);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].tag, "first");
  EXPECT_EQ(all[1].answer, R"(ok:"first")");
}

// Decoding happens in the task and not in invoke_dispatch: the call counts as handled and the
// error comes from another thread, as a good answer would.
TEST_F(DispatchTest, BadArgumentOfAnAsynchronousCommandIsAnsweredByItsTask) {
  ASSERT_TRUE(dispatch("read_course", R"({"courseId":"1","force":true})"));
  const auto received = answers.wait_for(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(
      received[0].answer,
      R"(err:"invalid args `courseId` for command `read_course`: invalid type: string \"1\", expected i64")");
  EXPECT_NE(received[0].thread, std::this_thread::get_id());
}

TEST_F(DispatchTest, WaitingBodiesHoldNoWorkerThread) {
  // Far more waiting bodies than worker threads: they can all be waiting at once only if
  // a waiting body is suspended rather than parked on a thread.
  const std::size_t waiters = 4 * std::max(kMinWorkerThreads, std::size_t{std::thread::hardware_concurrency()});
  // The count above is four times the larger of the two values, so with 8 hardware threads and a
  // minimum no higher it is 32. The minimum also covers hardware_concurrency() returning 0, which
  // it may do when the number is unknown.
  current_gate = std::make_unique<Gate>(app->runtime().workers());
  for (std::size_t i = 0; i < waiters; ++i) ASSERT_TRUE(dispatch("wait_for_gate", R"({"name":"w"})", "waiter"));
  // The bodies reach the gate at their own pace, so the counter is polled. The time limit turns a
  // stuck pool into a failed assertion instead of an endless test.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (current_gate->waiting.load() < waiters && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(current_gate->waiting.load(), waiters);

  // With every waiter still held, one more command must run to its end. Its answer has to be the
  // first, because no waiter can answer before the gate opens.
  ASSERT_TRUE(dispatch("read_course", R"({"courseId":1,"force":true})", "runner"));
  const auto first = answers.wait_for(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].tag, "runner");

  // Lets every waiter go and then waits for all their answers plus the runner's, so none is left
  // to arrive after the test's Answers is gone.
  current_gate->open(waiters);
  EXPECT_EQ(answers.wait_for(waiters + 1).size(), waiters + 1);
}

// Needs no fixture, since the refusal comes from the dispatcher's constructor before any command
// is run. The entries are otherwise alike, and the shared name is what must be refused.
TEST(DispatcherTable, RefusesANameTwice) {
  const std::vector<Command> table = {
      sync_command("list_courses", ErrorForm::Text, no_args(), [](const CommandContext&) { return Unit{}; }),
      sync_command("list_courses", ErrorForm::Text, no_args(), [](const CommandContext&) { return Unit{}; }),
  };
  EXPECT_THROW(Dispatcher{table}, std::invalid_argument);
}

}  // namespace
}  // namespace ardel::testing
