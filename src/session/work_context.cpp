// The assignment-track part of the director's context: the plan, the claim state and the
// student's saved work.

#include "session/session.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::session {

Json work_context(db::Connection& connection, const SessionView& view,
                  const std::vector<WorkFileSummary>& summaries) {
  // Null stands for no assignment context at all: another track, no assignment, or a plan whose
  // scope is not set yet.
  if (view.track != "assignment" || !view.assignment_id) return nullptr;
  const std::int64_t assignment_id = *view.assignment_id;
  const std::optional<SetupState> plan = setup::setup_state(connection, assignment_id);
  if (!plan || plan->scope.is_null()) return nullptr;

  Json milestone = nullptr;
  std::optional<std::int64_t> milestone_id;
  Json milestones = Json::array();
  for (std::size_t i = 0; i < plan->milestones.size(); ++i) {
    const Milestone& each = plan->milestones[i];
    milestones.push_back({{"status", each.status}, {"title", each.title}});
    if (!milestone_id && each.status == "todo") {
      milestone_id = each.id;
      milestone = {{"concepts", each.concepts},     {"detail", each.detail},
                   {"doneWhen", each.done_when},    {"n", i + 1},
                   {"of", plan->milestones.size()}, {"title", each.title}};
    }
  }
  const bool claimed = done_claim_state(connection, view.id);
  // A claim counts as checked once something follows it on the board; without a claim the items
  // are not counted.
  const bool claim_checked = claimed && items_since_done_claim(connection, view.id) > 0;

  Json files = Json::array();
  for (const WorkFileSummary& summary : summaries) files.push_back(work_file_summary_value(summary));
  Json notes = Json::array();
  for (const WorkNote& note : work::list_work_notes(connection, assignment_id)) {
    // A note is outdated when its file is among the summaries with unreviewed changes. A note on a
    // file that has no summary stays current.
    bool outdated = false;
    for (const WorkFileSummary& summary : summaries)
      if (summary.rel_path == note.rel_path && summary.unreviewed) outdated = true;
    notes.push_back(
        {{"line", note.line}, {"outdated", outdated}, {"relPath", note.rel_path}, {"text", note.text}});
  }
  Json evidence = nullptr;
  // Evidence belongs to the current milestone, so it stays null when none is left to do.
  if (milestone_id) {
    if (auto latest = work::latest_work_review(connection, assignment_id, *milestone_id))
      evidence = std::move(*latest);
  }
  Json docs = Json::array();
  for (const auto& [path, text] : work::work_files_for_prompt(connection, assignment_id))
    docs.push_back({{"relPath", path}, {"text", text}});

  return {{"claimChecked", claim_checked},
          {"claimed", claimed},
          {"milestone", std::move(milestone)},
          {"milestones", std::move(milestones)},
          {"scope", plan->scope},
          {"work",
           {{"docs", std::move(docs)},
            {"evidence", std::move(evidence)},
            {"files", std::move(files)},
            {"notes", std::move(notes)}}}};
}

}  // namespace ardel::session
