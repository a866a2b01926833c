// Commands of the student's work: review notes, work file texts, personal notes and the
// linked code or work folder.

#include <filesystem>

#include "intake/intake.hpp"
#include "lib/command_groups.hpp"
#include "lib/lib.hpp"
#include "work/work.hpp"

namespace ardel {
namespace {

// Tells two failures apart: a database error is passed on as it came, while a lookup that finds no
// text becomes not_found with the relative path in its message.
Expected<TextLines, AiError> work_file_text(AppState& state, std::int64_t assignment_id,
                                            const std::string& rel_path) {
  auto stored = answering_sql_errors(state, [&](db::Connection& connection) {
    return work::load_work_file_text(connection, assignment_id, rel_path);
  });
  if (!stored) return unexpected(std::move(stored).error());
  // The outer check has to come first, because dereferencing an Expected that holds an error is
  // undefined. The first star opens the Expected, the second the optional text inside it.
  if (!*stored) return unexpected(new_ai_error_owned("not_found", rel_path + " isn't there any more"));
  return work::work_file_lines(**stored);  // split without the lock
}

// Resolves the path, asks whether the folder is refused, checks that it is a directory, and only
// then stores it. A failure at an earlier step leaves the stored link as it was, and the disk is
// not touched inside the database call. The resolved text is what gets checked, stored and
// returned, so the caller should show the answer rather than the path it sent.
Expected<std::string, AiError> link_code_folder(AppState& state, std::int64_t assignment_id,
                                                const std::string& path) {
  auto canonical = intake::canonical_text(path);
  // The message quotes the path as given, since there is no resolved one at this point.
  if (!canonical) return unexpected(new_ai_error_owned("bad_request", "Can't open " + path));
  // The test reads the other way round from its neighbours: a value here is the reason for
  // refusal, and an empty result means go on.
  if (auto refused = work::refuse_work_folder(*canonical)) return unexpected(std::move(*refused));
  std::error_code error;
  // With the error_code overload a missing or unreadable path gives false instead of throwing, so
  // it gets the same answer as a path that names a plain file.
  if (!std::filesystem::is_directory(*canonical, error))
    return unexpected(new_ai_error("bad_request", work::kNotAWorkFolder));
  auto stored = answering_sql_errors(state, [&](db::Connection& connection) {
    work::set_code_folder(connection, assignment_id, *canonical);
    return Unit{};
  });
  if (!stored) return unexpected(std::move(stored).error());
  // Moved out only now, because the lambda above still read it by reference.
  return std::move(*canonical);
}

// Does by hand what answering_sql_errors does elsewhere, because that helper takes the AppState
// and review_work has only the database. It is an ordinary function, so the guard is released on
// return and no lock is held across a co_await. Only db::Error becomes an AiError; other
// exceptions pass through.
Expected<std::vector<WorkNote>, AiError> open_notes(db::Database& database, std::int64_t assignment_id) {
  try {
    auto guard = database.lock();
    return work::list_work_notes(*guard, assignment_id);
  } catch (const db::Error& error) {
    return unexpected(db::ai_error_from_sql(error));
  }
}

// Waits for the review run, then reads the notes from the database afresh; from the run's own
// result it uses only the error. Reading them before the wait would miss what the run changes.
// Both references are kept across the suspension, so they must belong to something that outlives
// the task, as the members of AppState do.
asio::awaitable<Expected<std::vector<WorkNote>, AiError>> review_work(db::Database& database, AiProcess& ai,
                                                                      std::int64_t assignment_id) {
  auto outcome = work::run_work_review(database, ai, assignment_id, true);
  auto reviewed = co_await std::move(outcome);
  if (!reviewed) co_return unexpected(std::move(reviewed).error());
  co_return open_notes(database, assignment_id);
}

// Starts the same run as review_work, but with false as the last argument, and answers with the
// file list the run returns, so no second database read is needed.
asio::awaitable<Expected<std::vector<WorkFileSummary>, AiError>> work_files(db::Database& database, AiProcess& ai,
                                                                            std::int64_t assignment_id) {
  auto outcome = work::run_work_review(database, ai, assignment_id, false);
  auto synced = co_await std::move(outcome);
  if (!synced) co_return unexpected(std::move(synced).error());
  // Takes the list out of the result instead of copying it; nothing reads the result afterwards.
  co_return std::move(synced->files);
}

}  // namespace

// Rows that need one database call do it in place; those with several steps or outcomes call the
// functions above. Calls made for their effect return Unit, so the command still has a value to
// answer with.
std::vector<Command> work_commands() {
  std::vector<Command> rows;
  rows.push_back(sync_command("work_notes", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  // The same query as in open_notes, so work_notes and review_work
                                  // answer with lists of the same type.
                                  return work::list_work_notes(connection, assignment_id);
                                });
                              }));
  rows.push_back(sync_command("resolve_note", ErrorForm::Value, args(integer("id")),
                              [](const CommandContext& context, std::int64_t id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  work::resolve_note(connection, id);
                                  return Unit{};
                                });
                              }));
  rows.push_back(
      sync_command("work_file_text", ErrorForm::Value, args(integer("assignmentId"), text("relPath")),
                   [](const CommandContext& context, std::int64_t assignment_id, const std::string& rel_path) {
                     return work_file_text(context.state, assignment_id, rel_path);
                   }));
  rows.push_back(sync_command("personal_notes", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return work::assignment_notes_text(connection, assignment_id);
                                });
                              }));
  rows.push_back(sync_command("save_personal_notes", ErrorForm::Value, args(integer("assignmentId"), text("text")),
                              [](const CommandContext& context, std::int64_t assignment_id, std::string notes) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  work::save_assignment_notes(connection, assignment_id, notes);
                                  return Unit{};
                                });
                              }));
  rows.push_back(sync_command("code_folder", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  // Reads the link that link_code_folder stores and
                                  // unlink_code_folder clears; this row does not check that the
                                  // folder still exists.
                                  return work::code_folder_path(connection, assignment_id);
                                });
                              }));
  rows.push_back(
      sync_command("link_code_folder", ErrorForm::Value, args(integer("assignmentId"), text("path")),
                   [](const CommandContext& context, std::int64_t assignment_id, const std::string& path) {
                     return link_code_folder(context.state, assignment_id, path);
                   }));
  rows.push_back(sync_command("unlink_code_folder", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  // Unlinking stores an empty value through the same setter as
                                  // linking. No path is looked at, so it also works when the
                                  // linked folder has been moved or deleted.
                                  work::set_code_folder(connection, assignment_id, std::nullopt);
                                  return Unit{};
                                });
                              }));
  rows.push_back(async_command("review_work", ErrorForm::Value, args(integer("assignmentId")),
                               [](const CommandContext& context, std::int64_t assignment_id) {
                                 // Passes the two state members rather than the context, so the
                                 // coroutine does not depend on how long the context object lives.
                                 // The row below does the same.
                                 return review_work(context.state.db, context.state.ai, assignment_id);
                               }));
  rows.push_back(async_command("work_files", ErrorForm::Value, args(integer("assignmentId")),
                               [](const CommandContext& context, std::int64_t assignment_id) {
                                 return work_files(context.state.db, context.state.ai, assignment_id);
                               }));
  return rows;
}

}  // namespace ardel
