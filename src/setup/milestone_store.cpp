/*
 * Reads, adds, edits and reorders the rows of the milestones table on a connection handed in by
 * the caller. The listing order, position and then id, decides which milestone counts as the
 * current one, so the position written by the append and reorder steps has a meaning beyond
 * display. Reordering opens its own transaction, while an edit runs as separate statements.
 */
#include "course/course.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

std::string trimmed(std::string_view text) { return std::string(course::trim_white_space(text)); }

bool is_status_word(std::string_view status) {
  return status == "todo" || status == "done" || status == "skipped";
}

}  // namespace

std::vector<Milestone> list_milestones(db::Connection& connection, std::int64_t assignment_id) {
  db::Statement rows = connection.prepare(
      "SELECT id, position, title, detail, done_when, kind, concepts, status, done_at FROM milestones"
      " WHERE assignment_id = ?1 ORDER BY position, id");
  rows.bind_all(assignment_id);
  std::vector<Milestone> milestones;
  while (rows.step()) {
    Milestone milestone;
    milestone.id = rows.get<std::int64_t>(0);
    milestone.position = rows.get<std::int64_t>(1);
    milestone.title = rows.get<std::string>(2);
    milestone.detail = rows.get<std::string>(3);
    milestone.done_when = rows.get<std::string>(4);
    milestone.kind = rows.get<std::string>(5);
    // Concepts are stored as JSON text in one column, written by append_milestone and turned back
    // into a list here.
    milestone.concepts = stored_texts(rows.get<std::string>(6));
    milestone.status = rows.get<std::string>(7);
    milestone.done_at = rows.get<std::optional<std::int64_t>>(8);
    milestones.push_back(std::move(milestone));
  }
  return milestones;
}

std::optional<Milestone> first_todo_milestone(std::span<const Milestone> milestones) {
  for (const Milestone& milestone : milestones)
    if (milestone.status == "todo") return milestone;
  return std::nullopt;
}

std::int64_t append_milestone(db::Connection& connection, std::int64_t assignment_id,
                              const NewMilestone& milestone) {
  // The aggregate SELECT yields one row even when the assignment has no milestones; MAX is then
  // null and COALESCE makes the position 0. Positions 0, 1 and 4 give 5, so gaps are not filled.
  connection.execute(
      "INSERT INTO milestones (assignment_id, position, title, detail, done_when, kind, concepts)"
      " SELECT ?1, COALESCE(MAX(position) + 1, 0), ?2, ?3, ?4, ?5, ?6 FROM milestones WHERE assignment_id = ?1",
      assignment_id, trimmed(milestone.title), trimmed(milestone.detail), trimmed(milestone.done_when),
      milestone.kind, to_json_text(Json(milestone.concepts)));
  return connection.last_insert_rowid();
}

void update_milestone_fields(db::Connection& connection, const MilestoneEdit& edit) {
  if (edit.title) {
    const std::string title = trimmed(*edit.title);
    // A blank title keeps the old one, whereas a blank detail or done-when text is stored as empty
    // and so clears the field.
    if (!title.empty()) connection.execute("UPDATE milestones SET title = ?2 WHERE id = ?1", edit.id, title);
  }
  if (edit.detail)
    connection.execute("UPDATE milestones SET detail = ?2 WHERE id = ?1", edit.id, trimmed(*edit.detail));
  if (edit.done_when)
    connection.execute("UPDATE milestones SET done_when = ?2 WHERE id = ?1", edit.id, trimmed(*edit.done_when));
  if (edit.status && is_status_word(*edit.status)) {
    const std::optional<std::int64_t> done_at =
        *edit.status == "done" ? std::optional<std::int64_t>(unix_now()) : std::nullopt;
    connection.execute("UPDATE milestones SET status = ?2, done_at = ?3 WHERE id = ?1", edit.id, *edit.status,
                       done_at);
  }
}

void reorder_milestone_positions(db::Connection& connection, std::int64_t assignment_id,
                                 std::span<const std::int64_t> ids) {
  db::Transaction transaction(connection);
  db::Statement update =
      connection.prepare("UPDATE milestones SET position = ?3 WHERE id = ?1 AND assignment_id = ?2");
  // Ids 7, 3, 9 get positions 0, 1, 2. An id of another assignment matches no row but still uses
  // up its index, and an id listed twice ends with the later position.
  for (std::size_t index = 0; index < ids.size(); ++index)
    update.run(ids[index], assignment_id, static_cast<std::int64_t>(index));
  transaction.commit();
}

}  // namespace ardel::setup
