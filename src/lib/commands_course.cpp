// Commands of the course model: the model view and its edits, lessons, board doodles,
// course reading and DOCX previews.

#include "course/course.hpp"
#include "lib/command_groups.hpp"
#include "lib/lib.hpp"

namespace ardel {
namespace {

// The name read_course's progress payloads are emitted under; whoever listens for them has to use
// exactly this string.
constexpr std::string_view kReadProgressEvent = "read-progress";
constexpr std::string_view kNoSuchFile = "No such file";

// Needed where the function run by answering_sql_errors returns an Expected of its own: the
// wrapper adds a second layer around it, and a command should answer with one. An error in the
// outer layer is returned as it is. Otherwise the inner Expected is handed on whole, and it may
// still hold an error.
template <class T>
Expected<T, AiError> flatten(Expected<Expected<T, AiError>, AiError> outcome) {
  if (!outcome) return unexpected(std::move(outcome).error());
  return std::move(outcome).value();
}

// Fails with plain text rather than an AiError, which is why its row below uses ErrorForm::Text.
// The row is copied out of the database first, so the preview reader works from that copy and
// needs no connection.
Expected<RawBytes, std::string> read_file_bytes(AppState& state, std::int64_t file_id) {
  // The lock covers the row lookup only; the disk is read without it.
  std::optional<db::CourseFile> found = under_database_lock(
      state, [&](db::Connection& connection) { return db::get_course_file(connection, file_id); });
  // An id without a row ends here, before any disk access.
  if (!found) return unexpected(std::string(kNoSuchFile));
  auto bytes = course::read_preview_bytes(
      course::PreviewFile{found->file.name, found->file.ext, found->course_folder, found->file.rel_path});
  // The reader's own error text goes to the caller unchanged.
  if (!bytes) return unexpected(std::move(bytes).error());
  return RawBytes{std::move(bytes).value()};
}

}  // namespace

// In each row the args list must follow the order of the body's parameters after the context. The
// order of the rows is free, since the Dispatcher sorts by name, but a name used twice in the
// joined table makes its constructor throw.
std::vector<Command> course_commands() {
  std::vector<Command> rows;
  rows.push_back(sync_command("course_model", ErrorForm::Value, args(integer("courseId")),
                              [](const CommandContext& context, std::int64_t course_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return course::course_overview(connection, course_id);
                                });
                              }));
  rows.push_back(sync_command("course_doodles", ErrorForm::Value, args(integer("courseId")),
                              [](const CommandContext& context, std::int64_t course_id) {
                                // Gets the database object itself, not a connection, so no lock is
                                // taken here and the result is passed on without the
                                // answering_sql_errors wrapper. The two edit rows below work the
                                // same way.
                                return course::course_doodle_ids(context.state.db, course_id);
                              }));
  rows.push_back(sync_command(
      "delete_assessment", ErrorForm::Value, args(integer("id")),
      [](const CommandContext& context, std::int64_t id) {
        // delete_assessment reports its own AiError, so the wrapped call yields two Expected
        // layers and flatten reduces them to one.
        return flatten(answering_sql_errors(
            context.state, [&](db::Connection& connection) { return course::delete_assessment(connection, id); }));
      }));
  rows.push_back(sync_command("read_file_bytes", ErrorForm::Text, args(integer("fileId")),
                              [](const CommandContext& context, std::int64_t file_id) {
                                return read_file_bytes(context.state, file_id);
                              }));
  rows.push_back(sync_command("edit_unit", ErrorForm::Value, args(arg<UnitEdit>("edit")),
                              [](const CommandContext& context, const UnitEdit& edit) {
                                return course::edit_unit(context.state.db, edit);
                              }));
  rows.push_back(sync_command("edit_assessment", ErrorForm::Value, args(arg<AssessmentEdit>("edit")),
                              [](const CommandContext& context, const AssessmentEdit& edit) {
                                return course::edit_assessment(context.state.db, edit);
                              }));
  rows.push_back(sync_command("list_lessons", ErrorForm::Value, args(integer("courseId")),
                              [](const CommandContext& context, std::int64_t course_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return course::recent_lessons(connection, course_id);
                                });
                              }));
  rows.push_back(sync_command(
      "get_lesson", ErrorForm::Value, args(text("id")), [](const CommandContext& context, std::string id) {
        return answering_sql_errors(
            context.state, [&](db::Connection& connection) { return course::load_lesson(connection, id); });
      }));
  rows.push_back(async_command("read_course", ErrorForm::Value, args(integer("courseId"), boolean("force")),
                               [](const CommandContext& context, std::int64_t course_id, bool force) {
                                 // The sink is moved into the reading and used after this lambda
                                 // has returned, so it captures the host, not the context
                                 // parameter. The host has to outlive the application, and
                                 // Application::stop waits for the runtime's threads before the
                                 // shell goes, so the reference stays valid.
                                 shell::Host& host = context.host;
                                 course::ProgressSink progress = [&host](const ReadProgress& payload) {
                                   host.emit(kReadProgressEvent, to_json_text(OrderedJson(payload)));
                                 };
                                 // This body is no coroutine: it returns what read_course gives it
                                 // to be awaited. The database and AI references point into
                                 // AppState, which is released only after the runtime has stopped.
                                 return course::read_course(context.state.db, context.state.ai,
                                                            std::move(progress), course_id, force);
                               }));
  rows.push_back(async_command("generate_lesson", ErrorForm::Value,
                               args(integer("courseId"), text("topic"), optional_integer("assignmentId")),
                               [](const CommandContext& context, std::int64_t course_id, std::string topic,
                                  std::optional<std::int64_t> assignment_id) {
                                 // A call without assignmentId is no error; the empty optional is
                                 // passed on as it is.
                                 return course::generate_lesson(context.state.db, context.state.ai, course_id,
                                                                std::move(topic), assignment_id);
                               }));
  rows.push_back(async_command(
      "pick_course_doodles", ErrorForm::Value, args(integer("courseId"), arg<std::vector<DoodleEntry>>("library")),
      [](const CommandContext& context, std::int64_t course_id, std::vector<DoodleEntry> library) {
        return course::pick_course_doodles(context.state.db, context.state.ai, course_id, std::move(library));
      }));
  return rows;
}

}  // namespace ardel
