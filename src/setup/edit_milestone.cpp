/*
 * Applies a milestone edit in one section under the database lock and, when the edit finishes or
 * skips the assignment's current milestone, runs the follow-up work. That section resolves the
 * open notes, records the event through a hook and gathers title, course and next milestone into a
 * value. The value is carried out of the section so that the notebook hook, which takes the lock
 * itself, is awaited only after the lock is released.
 */
#include "course/locked.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

//! What the notebook step needs once the current milestone was finished or skipped.
struct FinishedMilestone {
  std::string title;
  std::int64_t course_id = 0;
  std::optional<std::string> next;
};

//! The milestone's assignment and title while it is that assignment's current milestone.
struct CurrentMilestone {
  std::int64_t assignment_id = 0;
  std::string title;
};

std::optional<CurrentMilestone> current_milestone(db::Connection& connection, std::int64_t milestone_id) {
  db::Statement owner = connection.prepare("SELECT assignment_id FROM milestones WHERE id = ?1");
  owner.bind_all(milestone_id);
  if (!owner.step()) return std::nullopt;
  const auto assignment_id = owner.get<std::int64_t>(0);
  const std::optional<Milestone> current = first_todo_milestone(list_milestones(connection, assignment_id));
  if (!current || current->id != milestone_id) return std::nullopt;
  return CurrentMilestone{assignment_id, current->title};
}

bool finishes(const MilestoneEdit& edit) {
  return edit.status && (*edit.status == "done" || *edit.status == "skipped");
}

}  // namespace

asio::awaitable<Expected<Unit, AiError>> edit_milestone(db::Database& database, MilestoneEdit edit,
                                                        MilestoneFinishedHooks hooks) {
  auto finished = course::locked(
      database, [&](db::Connection& connection) -> Expected<std::optional<FinishedMilestone>, AiError> {
        const std::optional<CurrentMilestone> current = current_milestone(connection, edit.id);
        update_milestone_fields(connection, edit);
        // The fields are already stored here, so a plain rename or a reopening keeps its effect
        // and just leaves out the follow-up.
        if (!current || !finishes(edit)) return std::optional<FinishedMilestone>();

        connection.execute(
            "UPDATE work_notes SET status = 'resolved' WHERE assignment_id = ?1 AND status = 'open'",
            current->assignment_id);
        hooks.record_event_in_open_sessions(connection, current->assignment_id, current->title);
        std::optional<Milestone> next = first_todo_milestone(list_milestones(connection, current->assignment_id));
        auto course_id = course_of_assignment(connection, current->assignment_id);
        if (!course_id) return unexpected(std::move(course_id).error());
        std::optional<std::string> next_title;
        if (next) next_title = std::move(next->title);
        return std::optional<FinishedMilestone>(
            FinishedMilestone{current->title, *course_id, std::move(next_title)});
      });
  if (!finished) co_return unexpected(std::move(finished).error());
  if (*finished) {
    // The notebook step's outcome is its own: the edit has been made either way.
    auto reflect = hooks.reflect_on_milestone((*finished)->title, (*finished)->course_id, (*finished)->next);
    co_await std::move(reflect);
  }
  co_return Unit{};
}

}  // namespace ardel::setup
