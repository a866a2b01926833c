/*
 * Sends a course's syllabus and then its assignments to the AI component and stores the readings.
 * read_course builds one Run, and each step uses its texts and adds to its report. Unless force is
 * set, a text whose fingerprint equals the stored one is not sent again. The syllabus goes first
 * because the concept and assessment names in the database afterwards go along with every
 * assignment. Trouble with one assignment is put in the report, while a database failure or a
 * failed syllabus reading ends the run.
 */
#include "course/course.hpp"
#include "course/locked.hpp"
#include "course/reading.hpp"
#include "course/text.hpp"

namespace ardel::course {
namespace {

constexpr std::string_view kReaderRoute = "reader";
constexpr std::string_view kIngestPurpose = "ingest";
constexpr std::string_view kNoSyllabus =
    "No syllabus found. Add a file with \"syllabus\" in its name, then rescan.";

//! The state of one run; it lives in the coroutine frame across every wait.
struct Run {
  db::Database& database;
  AiProcess& ai;
  // Refers to read_course's own parameter, which lives in that coroutine's frame until the run
  // ends.
  const ProgressSink& progress;
  std::int64_t course_id;
  bool force;
  // Copied into every request, so no step may move it away.
  Json reader;
  // The steps hold references into these texts while they wait, so the lists must not change
  // during the loop.
  CourseTexts texts;
  CourseReadReport report;
  std::uint64_t total = 0;

  void emit(std::string label, std::uint64_t done) const {
    // An empty sink is allowed and simply gets no progress.
    if (progress) progress(ReadProgress{course_id, std::move(label), done, total});
  }
  asio::awaitable<Expected<Json, AiError>> call(std::string method, Json params) {
    return model_call(database, ai, std::string(kReaderRoute), std::string(kIngestPurpose), std::move(method),
                      std::move(params));
  }
};

Json file_texts_json(const std::vector<FileText>& files) {
  Json list = Json::array();
  for (const FileText& file : files) list.push_back(Json{{"name", file.name}, {"text", file.text}});
  return list;
}

// Only the texts count, in list order: a renamed file with the same text and place gives the same
// fingerprint.
std::string fingerprint_of(const std::vector<FileText>& files) {
  std::vector<std::string_view> texts;
  texts.reserve(files.size());
  for (const FileText& file : files) texts.push_back(file.text);
  return content_fingerprint(texts);
}

//! Reads the syllabus when it is readable and changed; an error ends the run.
asio::awaitable<Expected<Unit, AiError>> read_syllabus(Run& run) {
  // A course without a syllabus is a problem in the report, not an error, so its assignments are
  // still read.
  if (!run.texts.syllabus) {
    run.report.problems.emplace_back(kNoSyllabus);
    co_return Unit{};
  }
  const SyllabusSource& syllabus = *run.texts.syllabus;
  // A blank text gives the reader nothing to read: it is reported like an unreadable one
  // and the stored outline stays.
  if (syllabus.text.status != TextStatus::ok || trim_white_space(syllabus.text.text).empty()) {
    run.report.problems.push_back(syllabus.name + ": " + note_or_unreadable(syllabus.text.note));
    co_return Unit{};
  }
  // A syllabus read with a doubt about its characters is read, and the doubt is said.
  if (syllabus.text.note) run.report.problems.push_back(syllabus.name + ": " + *syllabus.text.note);
  // Taken from the same text that is sent and stored with the reading, so the next run can compare
  // against it.
  const std::string fingerprint = content_fingerprint(std::vector<std::string_view>{syllabus.text.text});
  // force skips only the comparison; the new fingerprint is still stored.
  if (!run.force) {
    auto stored =
        locked(run.database, [&](db::Connection& connection) -> Expected<std::optional<std::string>, AiError> {
          return syllabus_fingerprint(connection, run.course_id);
        });
    if (!stored) co_return unexpected(std::move(stored).error());
    // A syllabus with no stored fingerprint never compares equal, so it goes on to be read. The
    // skipped count is left alone because it is for assignments.
    if (*stored == fingerprint) co_return Unit{};
  }

  Json params{{"reader", run.reader},
              {"courseName", run.texts.course.name},
              {"today", today_string()},
              {"text", syllabus.text.text}};
  auto call = run.call("readSyllabus", std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());
  const Json& result = *reply;
  for (std::string& note : reply_notes(result)) run.report.notes.push_back(std::move(note));
  auto outcome = locked(run.database, [&](db::Connection& connection) -> Expected<Unit, AiError> {
    // Recorded before the data is decoded, so an answer that can't be used still has its calls on
    // record.
    db::record_model_calls(connection, kReaderRoute, kIngestPurpose, reply_calls(result));
    auto reading = read_course_from_json(reply_member(result, "data"));
    // Returns before the store, so the new fingerprint is not saved and the next run sends the
    // syllabus again.
    if (!reading) return unexpected(new_ai_error_owned("invalid_output", std::move(reading).error()));
    store_course_reading(connection, run.course_id, *reading, fingerprint);
    return Unit{};
  });
  co_return outcome;
}

struct ModelNames {
  std::vector<std::string> concepts;
  std::vector<std::string> assessments;
};

// Names go in as they are, without removing duplicates: a concept that stands in two units is
// listed twice.
ModelNames model_names(const CourseModel& model) {
  ModelNames names;
  for (const records::Unit& unit : model.units)
    for (const Concept& concept_row : unit.concepts) names.concepts.push_back(concept_row.name);
  for (const Assessment& assessment : model.assessments) names.assessments.push_back(assessment.title);
  return names;
}

//! Reads one assignment when it has text and changed; only database failures end the run.
asio::awaitable<Expected<Unit, AiError>> read_assignment(Run& run, const AssignmentTexts& entry,
                                                         const ModelNames& names) {
  // An assignment without texts counts as skipped and adds no problem of its own.
  if (entry.files.empty()) {
    ++run.report.skipped;
    co_return Unit{};
  }
  const std::string fingerprint = fingerprint_of(entry.files);
  const std::int64_t assignment_id = entry.assignment.id;
  if (!run.force) {
    auto stored =
        locked(run.database, [&](db::Connection& connection) -> Expected<std::optional<std::string>, AiError> {
          return assignment_read_fingerprint(connection, assignment_id);
        });
    if (!stored) co_return unexpected(std::move(stored).error());
    // An unchanged assignment is counted as skipped and costs no model call.
    if (*stored == fingerprint) {
      ++run.report.skipped;
      co_return Unit{};
    }
  }

  Json params{{"reader", run.reader},       {"folder", entry.assignment.folder},
              {"today", today_string()},    {"files", file_texts_json(entry.files)},
              {"concepts", names.concepts}, {"assessments", names.assessments}};
  auto call = run.call("readAssignment", std::move(params));
  auto reply = co_await std::move(call);
  const std::string& name = entry.assignment.name;
  // Unlike a failed syllabus call, this ends only the one assignment. Its stored fingerprint is
  // not touched, so a later run tries it again.
  if (!reply) {
    run.report.problems.push_back(name + ": " + reply.error().message);
    co_return Unit{};
  }
  const Json& result = *reply;
  for (const std::string& note : reply_notes(result)) run.report.notes.push_back(name + ": " + note);
  auto outcome = locked(run.database, [&](db::Connection& connection) -> Expected<Unit, AiError> {
    db::record_model_calls(connection, kReaderRoute, kIngestPurpose, reply_calls(result));
    auto reading = read_assignment_from_json(reply_member(result, "data"));
    // Answers Unit although the data did not decode: an error here would end the whole run and
    // keep the remaining assignments from being read.
    if (!reading) {
      run.report.problems.push_back(name + ": " + reading.error());
      return Unit{};
    }
    store_assignment_reading(connection, run.course_id, assignment_id, *reading, fingerprint);
    // Counted after the store, so a reading whose store throws is not included.
    ++run.report.assignments_read;
    return Unit{};
  });
  co_return outcome;
}

Expected<CourseModel, AiError> overview(Run& run) {
  return locked(run.database, [&](db::Connection& connection) -> Expected<CourseModel, AiError> {
    return course_overview(connection, run.course_id);
  });
}

}  // namespace

asio::awaitable<Expected<CourseReadReport, AiError>> read_course(db::Database& database, AiProcess& ai,
                                                                 ProgressSink progress, std::int64_t course_id,
                                                                 bool force) {
  // The route comes first, so a run without a usable reader ends before any text is gathered.
  auto reader = route_access(ai, kReaderRoute);
  if (!reader) co_return unexpected(std::move(reader).error());

  // gather_course_texts takes the database itself and not a connection, so locked does not fit
  // here and its error handling is repeated.
  auto texts = [&]() -> Expected<CourseTexts, AiError> {
    try {
      auto gathered = gather_course_texts(database, course_id);
      if (!gathered) return unexpected(new_ai_error("not_found", kNoSuchCourse));
      return std::move(*gathered);
    } catch (const db::Error& error) {
      return unexpected(db::ai_error_from_sql(error));
    }
  }();
  if (!texts) co_return unexpected(std::move(texts).error());

  // The values follow the order of Run's fields, so a field added in the middle must be added here
  // too.
  Run run{database, ai, progress, course_id, force, std::move(reader).value(), std::move(texts).value(), {}};
  // Problems found while gathering the texts come first in the report, ahead of those from the
  // steps.
  run.report.problems = std::move(run.texts.problems);
  // One step for the syllabus and one for each assignment. With 3 assignments the total is 4: the
  // syllabus is announced with 0 done, the assignments with 1, 2 and 3, and "Done" with 4.
  run.total = run.texts.assignments.size() + 1;
  run.emit("Reading the syllabus", 0);

  auto syllabus_step = read_syllabus(run);
  if (auto syllabus = co_await std::move(syllabus_step); !syllabus)
    co_return unexpected(std::move(syllabus).error());

  // Loaded after the syllabus step, so the names include what it has just stored. When the
  // syllabus was unchanged or absent, they come from what was there before.
  auto model = overview(run);
  if (!model) co_return unexpected(std::move(model).error());
  const ModelNames names = model_names(*model);

  std::uint64_t position = 0;
  for (const AssignmentTexts& entry : run.texts.assignments) {
    run.emit("Reading " + entry.assignment.name, ++position);
    auto assignment_step = read_assignment(run, entry, names);
    // An error here is a database failure; readings stored for earlier assignments are not undone
    // by this return.
    if (auto read = co_await std::move(assignment_step); !read) co_return unexpected(std::move(read).error());
  }
  run.emit("Done", run.total);

  // Loaded again because the steps may have changed the model. The report gives the number of
  // units and assessments the course has now, not how many were added.
  auto final_model = overview(run);
  if (!final_model) co_return unexpected(std::move(final_model).error());
  run.report.units = final_model->units.size();
  run.report.assessments = final_model->assessments.size();
  // The move is written out because a member of a local variable is not moved on return by itself.
  co_return std::move(run.report);
}

}  // namespace ardel::course
