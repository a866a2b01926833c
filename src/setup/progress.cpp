#include <algorithm>

#include "setup/setup.hpp"
#include "setup/status.hpp"

namespace ardel::setup {
namespace {

struct AssignmentSetupRow {
  std::int64_t id = 0;
  bool has_setup = false;
  bool has_scope = false;
};

}  // namespace

std::string_view setup_status_word(bool has_scope, std::span<const Milestone> milestones) {
  if (!has_scope) return "answering";
  const bool any_todo = std::any_of(milestones.begin(), milestones.end(),
                                    [](const Milestone& each) { return each.status == "todo"; });
  return !milestones.empty() && !any_todo ? "done" : "planned";
}

std::vector<SetupProgress> setup_progress_by_course(db::Connection& connection, std::int64_t course_id) {
  db::Statement rows = connection.prepare(
      "SELECT a.id, s.assignment_id IS NOT NULL, s.scope IS NOT NULL FROM assignments a"
      " LEFT JOIN assignment_setup s ON s.assignment_id = a.id WHERE a.course_id = ?1 ORDER BY a.name, a.id");
  rows.bind_all(course_id);
  std::vector<AssignmentSetupRow> assignments;
  while (rows.step()) assignments.push_back({rows.get<std::int64_t>(0), rows.get<bool>(1), rows.get<bool>(2)});

  std::vector<SetupProgress> progress;
  progress.reserve(assignments.size());
  for (const AssignmentSetupRow& assignment : assignments) {
    const std::vector<Milestone> milestones = list_milestones(connection, assignment.id);
    SetupProgress entry;
    entry.assignment_id = assignment.id;
    entry.status = assignment.has_setup ? std::string(setup_status_word(assignment.has_scope, milestones)) : "new";
    entry.done = std::count_if(milestones.begin(), milestones.end(),
                               [](const Milestone& each) { return each.status == "done"; });
    entry.total = std::count_if(milestones.begin(), milestones.end(),
                                [](const Milestone& each) { return each.status != "skipped"; });
    if (auto current = first_todo_milestone(milestones)) entry.current = std::move(current->title);
    progress.push_back(std::move(entry));
  }
  return progress;
}

}  // namespace ardel::setup
