// Golden JSON texts of every record writer, one table per record family.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "records/file_list_text.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

// Compares the JSON text of the record writers, character by character, with fixed expected texts.
// Each row holds a function that produces the text, and expect_texts runs it under the row's name.
// reply() wraps a record written with its keys in declared order, while value_text() wraps a JSON
// value whose keys come out sorted. Further tests cover the separate file list writer, line
// splitting and the building of board items from stored rows. Key order is part of the
// expectation, so moving a field in a writer breaks its rows.
struct WriterCase {
  const char* name;
  // Deferred so that the writing happens inside the loop of expect_texts, where the row's name is
  // attached to a failure.
  std::function<std::string()> write;
  const char* text;
};

// Uses a non-fatal check, so one wrong row does not hide the rows after it.
void expect_texts(const std::vector<WriterCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.write(), c.text);
  }
}

// Keeps its own copy of the record, because the tables pass temporaries that are gone from the
// caller's side by the time the function runs. Building an OrderedJson is what keeps the keys in
// the order the writer adds them; a plain Json would sort them.
template <class T>
std::function<std::string()> reply(T value) {
  return [value] { return to_json_text(OrderedJson(value)); };
}

// Takes a value that is already plain Json, so the rows using it expect sorted keys. It copies the
// value for the same reason as reply().
std::function<std::string()> value_text(const Json& value) {
  return [value] { return to_json_text(value); };
}

// The smallest course: no code, no syllabus and zero counts. Several rows embed it, so a change
// here alters each expected text that contains the Calculus course.
Course bare_course() { return Course{4, "Calculus", {}, "/home/s/Calculus", 0, 0, {}}; }

// Empty optionals are written as null, with one exception: the note of TextLines is left out
// altogether when there is none. Invalid UTF-8 is repaired on the way out, so the lone byte E9 in
// the file peek becomes U+FFFD. The file size at the unsigned 64-bit maximum must come out in full
// and not as a negative number or a real.
TEST(CatalogueWriters, GoldenTexts) {
  // An imported course sits under its own "course" key, while a rescanned course has its fields at
  // the top level, followed by truncated and the lists of skipped folders. In both, the skipped
  // folder keys are present even when nothing was skipped, as empty lists and an empty notice. An
  // empty string within leftOut is kept as an entry.
  expect_texts({
      {"course_nulls", reply(bare_course()),
       R"({"id":4,"name":"Calculus","code":null,"folder":"/home/s/Calculus","fileCount":0,)"
       R"("assignmentCount":0,"syllabusFileId":null})"},
      {"course_list", reply(std::vector<Course>{Course{1, "A", "MA1", "/a", 3, 1, 9}, bare_course()}),
       R"([{"id":1,"name":"A","code":"MA1","folder":"/a","fileCount":3,"assignmentCount":1,)"
       R"("syllabusFileId":9},{"id":4,"name":"Calculus","code":null,"folder":"/home/s/Calculus",)"
       R"("fileCount":0,"assignmentCount":0,"syllabusFileId":null}])"},
      {"empty_list", reply(std::vector<Course>{}), "[]"},
      {"file", reply(File{7, 4, {}, "Week 1/notes.txt", "notes.txt", "txt", "text", 120, 1700000000, true}),
       R"({"id":7,"courseId":4,"assignmentId":null,"relPath":"Week 1/notes.txt","name":"notes.txt",)"
       R"("ext":"txt","kind":"text","size":120,"modified":1700000000,"isSyllabus":true})"},
      {"assignment", reply(Assignment{2, 4, "Lab 1", "Lab 1", {}, 0, 0}),
       R"({"id":2,"courseId":4,"name":"Lab 1","folder":"Lab 1","dueAt":null,"fileCount":0,"modified":0})"},
      {"path_info_count", reply(PathInfo{"/x/a b", "a b", false, std::numeric_limits<std::uint64_t>::max()}),
       R"({"path":"/x/a b","name":"a b","isDir":false,"size":18446744073709551615})"},
      {"file_peek_invalid_utf8", reply(FilePeek{"n.txt", "caf\xE9"}),
       "{\"name\":\"n.txt\",\"text\":\"caf\xEF\xBF\xBD\"}"},
      {"read_progress", reply(ReadProgress{4, "Reading the syllabus", 0, 3}),
       R"({"courseId":4,"label":"Reading the syllabus","done":0,"total":3})"},
      {"provider_sorted",
       value_text(provider_to_json(Provider{"ardel", "anthropic", "ardel", "Ardel", "https://api"})),
       R"({"baseUrl":"https://api","id":"ardel","kind":"anthropic","name":"Ardel","preset":"ardel"})"},
      {"doodle_entry_sorted", value_text(doodle_entry_value(DoodleEntry{"cat", {"animal", "pet"}})),
       R"({"id":"cat","tags":["animal","pet"]})"},
      {"imported_course", reply(ImportedCourse{bare_course(), true, {}}),
       R"({"course":{"id":4,"name":"Calculus","code":null,"folder":"/home/s/Calculus","fileCount":0,)"
       R"("assignmentCount":0,"syllabusFileId":null},"truncated":true,"leftOut":[],"tooDeep":[],)"
       R"("unreadableNames":[],"scanNotice":""})"},
      {"rescanned_course",
       reply(RescannedCourse{bare_course(), true,
                             SkippedFolders{{"", "lab"}, {"a/b/c/d/e"}, {"old"}, "I left out files in lab."}}),
       R"({"id":4,"name":"Calculus","code":null,"folder":"/home/s/Calculus","fileCount":0,)"
       R"("assignmentCount":0,"syllabusFileId":null,"truncated":true,"leftOut":["","lab"],)"
       R"("tooDeep":["a/b/c/d/e"],"unreadableNames":["old"],"scanNotice":"I left out files in lab."})"},
      {"intake_result", reply(IntakeResult{{}, "Lab 2", {"a.pdf", "b.txt"}, bare_course()}),
       R"({"assignmentId":null,"folder":"Lab 2","files":["a.pdf","b.txt"],"course":{"id":4,)"
       R"("name":"Calculus","code":null,"folder":"/home/s/Calculus","fileCount":0,)"
       R"("assignmentCount":0,"syllabusFileId":null}})"},
      {"course_read_report",
       [] {
         // This writer returns its text directly, so the row needs a lambda and cannot go through
         // reply().
         return course_read_report_to_json(CourseReadReport{3, 2, 1, 4, {"Lab: missing field `title`"}, {}});
       },
       R"({"units":3,"assessments":2,"assignmentsRead":1,"skipped":4,)"
       R"("problems":["Lab: missing field `title`"],"notes":[]})"},
      {"generated_lesson",
       [] {
         return generated_lesson_to_json(GeneratedLesson{"l1", {"n"}});
       },
       R"({"id":"l1","notes":["n"]})"},
      {"text_lines_empty", reply(TextLines{{}, false, std::nullopt}), R"({"lines":[],"truncated":false})"},
      {"text_lines_with_a_doubt", reply(TextLines{{"Ã©"}, false, "This file's characters may be read wrongly"}),
       R"({"lines":["Ã©"],"truncated":false,"note":"This file's characters may be read wrongly"})"},
  });
}

// The file list has its own writer, whose text must equal that of the general one byte for byte,
// so a field added to one must be added to the other in the same place.
TEST(CatalogueWriters, FileListTextIsTheListWritten) {
  // The rows gather what a second writer could get wrong: quotes, backslashes, tabs and control
  // bytes, broken UTF-8, negative numbers, both ends of the signed 64-bit range, and an assignment
  // id that is empty, 12 or 0. The explicit length 8 keeps the zero byte inside the name; without
  // it the string would end after "nul".
  const std::vector<File> files = {
      File{7, 4, {}, "Week 1/notes.txt", "notes.txt", "txt", "text", 120, 1700000000, true},
      File{-1, 0, 12, "a \"quoted\"\\ tab\t nul", std::string("nul\0byte", 8), "", "other", 0, -5, false},
      File{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), 0,
           "caf\xE9/\xF0\x9F\x93\x9A \xC3\xA9t\xC3\xA9.pdf", "\x1F\x7F\xFF", "pdf", "pdf", 1, 2, true},
  };
  // Runs from no files to all three, which covers the empty list, a single entry without a comma
  // and entries with commas between them.
  for (std::size_t count = 0; count <= files.size(); ++count) {
    const std::vector<File> listed(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(count));
    EXPECT_EQ(files_json_text(listed).text, to_json_text(OrderedJson(listed))) << count;
  }
  // Comparing the two writers with each other would not notice a change made to both, so one entry
  // is also held against a fixed text.
  EXPECT_EQ(files_json_text({files[0]}).text,
            R"([{"id":7,"courseId":4,"assignmentId":null,"relPath":"Week 1/notes.txt","name":"notes.txt",)"
            R"("ext":"txt","kind":"text","size":120,"modified":1700000000,"isSyllabus":true}])");
}

// A line feed ends a line and does not start a new one: "a\r\nb\n" has two lines, "\n" has one
// empty line and "" has none.
TEST(SplitLines, Cases) {
  using Lines = std::vector<std::string>;
  // Exactly one carriage return is dropped, and only directly before a line feed. So "a\r\r\nb"
  // keeps one in "a\r", and a carriage return in the middle or at the very end of the text stays
  // part of its line.
  const std::pair<const char*, Lines> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"a\rb", {"a\rb"}},
      {"a\r", {"a\r"}},
  };
  for (const auto& [text, lines] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(split_lines(text), lines);
  }
}

// Shared by the assignment and session tables; the empty last field is the completion time,
// written as "doneAt":null.
Milestone milestone() { return Milestone{5, 0, "Outline", "", "", "build", {"Loops"}, "todo", {}}; }

// Notes and file summaries are each written in two ways, and the setup and course model rows nest
// several writers in one text, so a change to an inner record shows up in more than one row.
TEST(AssignmentWriters, GoldenTexts) {
  // Used for both the reply and the value form, which must carry the same fields and differ only
  // in key order: declared in the first, sorted in the second.
  const WorkNote note{11, "src/main.c", 3, "int x;", "Name it", "fix", "open", 1700000000};
  const WorkFileSummary summary{"work/a.c", 10, 2, 1, false, true};
  // Free-form JSON inside a record keeps its own sorted order while the record around it does not:
  // answers come out as own_words, q1, and a lesson's blocks precede its id. The scope without a
  // value is null, but answers without entries are {}. A course that was never read still lists
  // its assignments, with null texts and empty lists. A lesson whose stored document cannot be
  // read keeps its other fields and gets "lesson":null.
  expect_texts({
      {"work_file_summary", reply(summary),
       R"({"relPath":"work/a.c","lines":10,"added":2,"removed":1,"isNew":false,"unreviewed":true})"},
      {"work_file_summary_value", value_text(work_file_summary_value(summary)),
       R"({"added":2,"isNew":false,"lines":10,"relPath":"work/a.c","removed":1,"unreviewed":true})"},
      {"work_note", reply(note),
       R"({"id":11,"relPath":"src/main.c","line":3,"lineText":"int x;","text":"Name it",)"
       R"("kind":"fix","status":"open","createdAt":1700000000})"},
      {"work_note_value", value_text(work_note_value(note)),
       R"({"createdAt":1700000000,"id":11,"kind":"fix","line":3,"lineText":"int x;",)"
       R"("relPath":"src/main.c","status":"open","text":"Name it"})"},
      {"milestone", reply(milestone()),
       R"({"id":5,"position":0,"title":"Outline","detail":"","doneWhen":"","kind":"build",)"
       R"("concepts":["Loops"],"status":"todo","doneAt":null})"},
      {"setup_state",
       reply(SetupState{2,
                        "planned",
                        {Question{"q1", "Which?", "choice", {"a"}, true}},
                        Json::parse(R"({"q1":"a","own_words":null})"),
                        Json::parse(R"({"summary":"S","inScope":["1"]})"),
                        {milestone()}}),
       R"({"assignmentId":2,"status":"planned","questions":[{"id":"q1","text":"Which?",)"
       R"("kind":"choice","choices":["a"],"required":true}],"answers":{"own_words":null,"q1":"a"},)"
       R"("scope":{"inScope":["1"],"summary":"S"},"milestones":[{"id":5,"position":0,)"
       R"("title":"Outline","detail":"","doneWhen":"","kind":"build","concepts":["Loops"],)"
       R"("status":"todo","doneAt":null}]})"},
      {"setup_state_defaults", reply(SetupState{2, "answering", {}, Json::object(), nullptr, {}}),
       R"({"assignmentId":2,"status":"answering","questions":[],"answers":{},"scope":null,"milestones":[]})"},
      {"setup_progress", reply(SetupProgress{2, "new", 0, 0, {}}),
       R"({"assignmentId":2,"status":"new","done":0,"total":0,"current":null})"},
      {"course_model_never_read",
       reply(CourseModel{{}, {}, {}, {}, {}, {}, {CourseModelAssignment{3, "Lab", "Lab", {}, {}, {}, {}, false}}}),
       R"({"title":null,"code":null,"term":null,"readAt":null,"units":[],"assessments":[],)"
       R"("assignments":[{"id":3,"name":"Lab","folder":"Lab","summary":null,"questions":[],)"
       R"("assessmentId":null,"due":null,"read":false}]})"},
      {"course_model_read",
       reply(CourseModel{"CS",
                         "C1",
                         "Fall",
                         1700000000,
                         {records::Unit{1, "Loops", "2026-01-05", {}, "", {Concept{9, "for"}}}},
                         {Assessment{2, "Quiz", "quiz", "2026-02-01T23:59", {}, {"Loops"}, 3}},
                         {CourseModelAssignment{
                             3, "Lab", "Lab", "S", {ReadQuestion{"1", "T", {}}}, 2, "2026-02-01T23:59", true}}}),
       R"({"title":"CS","code":"C1","term":"Fall","readAt":1700000000,"units":[{"id":1,)"
       R"("title":"Loops","starts":"2026-01-05","ends":null,"summary":"","concepts":[{"id":9,)"
       R"("name":"for"}]}],"assessments":[{"id":2,"title":"Quiz","kind":"quiz",)"
       R"("due":"2026-02-01T23:59","weight":null,"unitTitles":["Loops"],"assignmentId":3}],)"
       R"("assignments":[{"id":3,"name":"Lab","folder":"Lab","summary":"S","questions":[{"label":"1",)"
       R"("text":"T","concepts":[]}],"assessmentId":2,"due":"2026-02-01T23:59","read":true}]})"},
      {"lesson_document_sorted",
       reply(Lesson{"l1", "Loops", "Loops 101", {}, 5, Json::parse(R"({"title":"L","blocks":[],"id":"l1"})"), {}}),
       R"({"id":"l1","topic":"Loops","title":"Loops 101","assignmentId":null,"createdAt":5,)"
       R"("lesson":{"blocks":[],"id":"l1","title":"L"},"notes":[]})"},
      {"lesson_unreadable_document", reply(Lesson{"l1", "t", "T", 3, 5, stored_value_or_null("{oops"), {"n"}}),
       R"({"id":"l1","topic":"t","title":"T","assignmentId":3,"createdAt":5,"lesson":null,"notes":["n"]})"},
      {"account", reply(Account{"a@b.c"}), R"({"email":"a@b.c"})"},
  });
}

// The reals here show why number writing matters: a card that was never reviewed has
// "intervalDays":0.0 and not 0, and a score that is not a number becomes null, as JSON has no way
// to write it.
TEST(SessionWriters, GoldenTexts) {
  // An empty move leaves the optional keys null and wrapUp false, so this item shows the full set
  // of keys at their defaults.
  BoardItem item = board_item_from_row({"k1", "Hello", "[]", "{}", 9});
  // The course session is given the summary {"a":1,}, whose trailing comma makes it unreadable, so
  // it is written as null just like a missing one. The assignment session has a good summary,
  // which comes out with its keys sorted, and its milestone is written as a whole object, not as
  // an id.
  expect_texts({
      {"card_never_reviewed", reply(Card{"c1", 4, "Loops", "F", "B", 100, 0.0, 0}),
       R"({"id":"c1","courseId":4,"concept":"Loops","front":"F","back":"B","dueAt":100,)"
       R"("intervalDays":0.0,"reps":0})"},
      {"card_interval", reply(Card{"c1", 4, "Loops", "F", "B", 100, 2.5, 3}),
       R"({"id":"c1","courseId":4,"concept":"Loops","front":"F","back":"B","dueAt":100,)"
       R"("intervalDays":2.5,"reps":3})"},
      {"mastery_sorted", value_text(mastery_entry_value(MasteryEntry{"Loops", 0.5, 3})),
       R"({"attempts":3,"concept":"Loops","score":0.5})"},
      {"mastery_not_finite", value_text(mastery_entry_value(MasteryEntry{"Loops", std::nan(""), 0})),
       R"({"attempts":0,"concept":"Loops","score":null})"},
      {"course_session",
       reply(SessionView{8, 4, {}, "course", {}, false, 100, {}, stored_value_or_null("{\"a\":1,}"), {item}}),
       R"({"id":8,"courseId":4,"assignmentId":null,"track":"course","milestone":null,)"
       R"("claimPending":false,"startedAt":100,"endedAt":null,"summary":null,"items":[{"key":"k1",)"
       R"("say":"Hello","blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,)"
       R"("milestone":null,"reply":null,"tryQuestion":null,"student":null,"photos":null,)"
       R"("check":null,"createdAt":9}]})"},
      {"assignment_session",
       reply(SessionView{8, 4, 2, "assignment", milestone(), true, 100, 200, Json::parse(R"({"b":1,"a":2})"), {}}),
       R"({"id":8,"courseId":4,"assignmentId":2,"track":"assignment","milestone":{"id":5,)"
       R"("position":0,"title":"Outline","detail":"","doneWhen":"","kind":"build",)"
       R"("concepts":["Loops"],"status":"todo","doneAt":null},"claimPending":true,)"
       R"("startedAt":100,"endedAt":200,"summary":{"a":2,"b":1},"items":[]})"},
  });
}

// A board row's move and blocks, and the item keys that come from them.
struct BoardRowCase {
  const char* name;
  // Raw column text, which may be malformed on purpose.
  const char* blocks;
  const char* move;
  const char* item;  // the item's JSON text from `blocks` to `check`
};

// Cuts off the parts that are the same for each row, so that the table holds only the keys derived
// from blocks and move. It expects a key of "k", no say and a creation time of 1, and the loop
// below must build its rows with just those values. The checks are EXPECT ones because
// GoogleTest's ASSERT macros cannot be used in a function that returns a value.
std::string item_middle(const BoardItem& item) {
  std::string text = to_json_text(OrderedJson(item));
  const std::string prefix = R"({"key":"k","say":null,)";
  const std::string suffix = R"(,"createdAt":1})";
  EXPECT_EQ(text.substr(0, prefix.size()), prefix);
  EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
  // The prefix is 22 characters long and the suffix 15, so the middle starts at 22 and is 37
  // shorter than the whole text.
  return text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
}

// Each key is taken only when the move has the right type for it: a reply that is a list, a
// handoff that is a number or a workInEditor that is "yes" gives null and does not fail the row.
// Key names are case sensitive, so "Reply" has no effect. A move that is cut off or is not an
// object counts as having no keys, and blocks that are not a list, even a string holding one,
// become [].
TEST(BoardItemFromRow, Cases) {
  // The student key depends on the action: "student" without a text gives "", while "wrap_up" with
  // the text "Bye" leaves it null. The milestone depends on doneTitle being there, not on its
  // value: a null doneTitle still gives an object with "done":null, but nextTitle on its own gives
  // no milestone.
  const BoardRowCase cases[] = {
      {"student_without_text", "[]", R"({"action":"student"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":"","photos":null,"check":null)"},
      {"student_text_and_photos", "[]", R"({"action":"student","text":"Hi","photos":["data:x"]})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":"Hi","photos":["data:x"],"check":null)"},
      {"wrap_up", R"([{"type":"text","id":"b1"}])", R"({"action":"wrap_up","text":"Bye","handoff":"h"})",
       R"("blocks":[{"id":"b1","type":"text"}],"wrapUp":true,"handoff":"h","workInEditor":null,)"
       R"("milestone":null,"reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"done_without_next", "[]", R"({"doneTitle":"Outline","workInEditor":true})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":true,"milestone":{"done":"Outline",)"
       R"("next":null},"reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"done_null", "[]", R"({"doneTitle":null,"nextTitle":"Draft"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":{"done":null,)"
       R"("next":"Draft"},"reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"next_without_done", "[]", R"({"nextTitle":"Draft"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"strict_types", "[]",
       R"({"action":7,"handoff":1,"workInEditor":"yes","reply":["r"],"tryQuestion":{},"check":{"notes":[]}})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":null,"photos":null,"check":{"notes":[]})"},
      {"texts_taken", "[]", R"({"reply":"R","tryQuestion":"T","action":"explain"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":"R","tryQuestion":"T","student":null,"photos":null,"check":null)"},
      {"truncated_blocks_read_as_empty", R"([{"type":"text")", R"({"reply":"R"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":"R","tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"unreadable_move", "[]", R"({"action":"student")",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"move_not_an_object", "null", R"(["action","student"])",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"blocks_a_string_read_as_empty", R"("[{\"type\":\"text\"}]")", R"({"reply":"R"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":"R","tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"blocks_an_object_read_as_empty", R"({"type":"text"})", "{}",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
      {"keys_case_sensitive", "[]", R"({"Reply":"R","Action":"wrap_up"})",
       R"("blocks":[],"wrapUp":false,"handoff":null,"workInEditor":null,"milestone":null,)"
       R"("reply":null,"tryQuestion":null,"student":null,"photos":null,"check":null)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key "k", the empty say and the time 1 are the values item_middle() looks for at both
    // ends of the text.
    EXPECT_EQ(item_middle(board_item_from_row({"k", {}, c.blocks, c.move, 1})), c.item);
  }
}

}  // namespace
}  // namespace ardel
