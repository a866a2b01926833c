// Commands of an assignment's setup and milestones.

#include "course/course.hpp"
#include "lib/command_groups.hpp"
#include "lib/lib.hpp"
#include "lib/milestone_hooks.hpp"
#include "setup/setup.hpp"

namespace ardel {
namespace {

// Work that itself returns an Expected comes back from answering_sql_errors as an Expected inside
// an Expected: the outer error is a database failure, the inner one the work's own refusal.
// to_answer unwraps one level, so the two are merged here; a present outer value passes its inner
// success or error on unchanged.
template <class T>
Expected<T, AiError> flatten(Expected<Expected<T, AiError>, AiError> outcome) {
  if (!outcome) return unexpected(std::move(outcome).error());
  return std::move(outcome).value();
}

Expected<std::int64_t, AiError> add_milestone(AppState& state, std::int64_t assignment_id,
                                              const NewMilestone& milestone) {
  // The title is checked before the database lock is taken, so a title such as three spaces is
  // refused without any database work. Trimming serves the check alone: the milestone is passed on
  // with its title as it was given.
  if (course::trim_white_space(milestone.title).empty())
    return unexpected(new_ai_error("bad_request", setup::kMilestoneNeedsName));
  return answering_sql_errors(state, [&](db::Connection& connection) {
    return setup::append_milestone(connection, assignment_id, milestone);
  });
}

}  // namespace

std::vector<Command> assignment_commands() {
  std::vector<Command> rows;
  rows.push_back(sync_command(
      "add_milestone", ErrorForm::Value, args(integer("assignmentId"), arg<NewMilestone>("milestone")),
      [](const CommandContext& context, std::int64_t assignment_id, const NewMilestone& milestone) {
        return add_milestone(context.state, assignment_id, milestone);
      }));
  // The lambda isn't a coroutine: it returns the awaitable from setup, and its own parameters are
  // gone before that is awaited. The edit is therefore moved on, while the state behind the hooks
  // outlives every command. No database lock is taken here, since the row passes the database
  // itself.
  rows.push_back(async_command("edit_milestone", ErrorForm::Value, args(arg<MilestoneEdit>("edit")),
                               [](const CommandContext& context, MilestoneEdit edit) {
                                 return setup::edit_milestone(context.state.db, std::move(edit),
                                                              milestone_finished_hooks(context.state));
                               }));
  rows.push_back(sync_command("delete_milestone", ErrorForm::Value, args(integer("id")),
                              [](const CommandContext& context, std::int64_t id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  // The Unit gives the work a value to return. With a void result,
                                  // to_answer would have nothing to pass to success_answer and the
                                  // row wouldn't compile.
                                  setup::delete_milestone(connection, id);
                                  return Unit{};
                                });
                              }));
  rows.push_back(sync_command(
      "restore_milestone", ErrorForm::Value, args(integer("assignmentId"), arg<Milestone>("milestone")),
      [](const CommandContext& context, std::int64_t assignment_id, const Milestone& milestone) {
        // restore_milestone can refuse by returning an error as well as fail with a db::Error,
        // hence the flatten around the call.
        return flatten(answering_sql_errors(context.state, [&](db::Connection& connection) {
          return setup::restore_milestone(connection, assignment_id, milestone);
        }));
      }));
  rows.push_back(
      sync_command("reorder_milestones", ErrorForm::Value, args(integer("assignmentId"), integer_list("ids")),
                   [](const CommandContext& context, std::int64_t assignment_id, std::vector<std::int64_t> ids) {
                     // Capturing by reference is enough because the work has finished by the time
                     // answering_sql_errors returns.
                     return answering_sql_errors(context.state, [&](db::Connection& connection) {
                       setup::reorder_milestone_positions(connection, assignment_id, ids);
                       return Unit{};
                     });
                   }));
  rows.push_back(sync_command(
      "restart_assignment", ErrorForm::Value, args(integer("assignmentId"), optional_integer("milestoneId")),
      [](const CommandContext& context, std::int64_t assignment_id, std::optional<std::int64_t> milestone_id) {
        // A call without a milestone passes an empty optional on; reset_assignment_progress
        // decides what that covers. Its own refusals and database failures both reach the page as
        // one AiError.
        return flatten(answering_sql_errors(context.state, [&](db::Connection& connection) {
          return setup::reset_assignment_progress(connection, assignment_id, milestone_id);
        }));
      }));
  rows.push_back(sync_command("assignment_progress", ErrorForm::Value, args(integer("courseId")),
                              [](const CommandContext& context, std::int64_t course_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return setup::setup_progress_by_course(connection, course_id);
                                });
                              }));
  // Setup gets the database and the AI component rather than a locked connection, so this row
  // doesn't hold the lock while the task is suspended.
  rows.push_back(async_command(
      "start_assignment_setup", ErrorForm::Value, args(integer("assignmentId"), boolean("fresh")),
      [](const CommandContext& context, std::int64_t assignment_id, bool fresh) {
        return setup::start_assignment_setup(context.state.db, context.state.ai, assignment_id, fresh);
      }));
  // This call takes the database itself and so goes without answering_sql_errors. A db::Error that
  // escapes it is caught in sync_command and answered through aborted_answer.
  rows.push_back(sync_command(
      "answer_setup", ErrorForm::Value, args(integer("assignmentId"), text("questionId"), optional_text("answer")),
      [](const CommandContext& context, std::int64_t assignment_id, const std::string& question_id,
         const std::optional<std::string>& answer) {
        return setup::answer_setup_question(context.state.db, assignment_id, question_id, answer);
      }));
  rows.push_back(sync_command("assignment_setup", ErrorForm::Value, args(integer("assignmentId")),
                              [](const CommandContext& context, std::int64_t assignment_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return setup::setup_state(connection, assignment_id);
                                });
                              }));
  // As an asynchronous row it leaves the main thread at once; the assignment id is a plain number,
  // copied into the call.
  rows.push_back(async_command("plan_assignment", ErrorForm::Value, args(integer("assignmentId")),
                               [](const CommandContext& context, std::int64_t assignment_id) {
                                 return setup::plan_assignment(context.state.db, context.state.ai, assignment_id);
                               }));
  return rows;
}

}  // namespace ardel
