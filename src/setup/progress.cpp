/*
 * Derives an assignment's progress word from its scope and milestones. One path looks through a
 * milestone list, the other takes counts from a single query over a course, and both end in the
 * same rule so that the two views agree.
 */
#include <algorithm>

#include "setup/setup.hpp"
#include "setup/status.hpp"

namespace ardel::setup {
namespace {

// A scope without milestones is "planned", not "done". Skipped milestones do not hold completion
// back: done, skipped, done gives "done".
std::string_view status_word(bool has_scope, bool has_milestones, bool any_todo) {
  if (!has_scope) return "answering";
  return has_milestones && !any_todo ? "done" : "planned";
}

}  // namespace

std::string_view setup_status_word(bool has_scope, std::span<const Milestone> milestones) {
  const bool any_todo = std::any_of(milestones.begin(), milestones.end(),
                                    [](const Milestone& each) { return each.status == "todo"; });
  return status_word(has_scope, !milestones.empty(), any_todo);
}

std::vector<SetupProgress> setup_progress_by_course(db::Connection& connection, std::int64_t course_id) {
  db::Statement rows = connection.prepare(kProgressByCourseSql);
  rows.bind_all(course_id);
  std::vector<SetupProgress> progress;
  while (rows.step()) {
    SetupProgress entry;
    entry.assignment_id = rows.get<std::int64_t>(0);
    const bool has_setup = rows.get<bool>(1);
    const auto milestones = rows.get<std::int64_t>(3);
    const auto todo = rows.get<std::int64_t>(4);
    // Without a setup row the shared rule would say "answering", so "new" is chosen before it is
    // asked.
    entry.status = has_setup ? std::string(status_word(rows.get<bool>(2), milestones > 0, todo > 0)) : "new";
    entry.done = rows.get<std::int64_t>(5);
    entry.total = rows.get<std::int64_t>(6);
    entry.current = rows.get<std::optional<std::string>>(7);
    progress.push_back(std::move(entry));
  }
  return progress;
}

}  // namespace ardel::setup
