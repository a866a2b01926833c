// Deleting a milestone, and putting it back with Undo. A deleted row is kept for a while in a
// table of the connection's own (never in the file), so Undo restores it as it was, in its
// place, and nothing else can be put in under its id.

#include <algorithm>

#include "setup/setup.hpp"

namespace ardel::setup {
namespace {

constexpr std::string_view kKeepTableSql =
    "CREATE TEMP TABLE IF NOT EXISTS deleted_milestones ("
    " id INTEGER PRIMARY KEY, assignment_id INTEGER NOT NULL, place INTEGER NOT NULL, before_id INTEGER,"
    " title TEXT NOT NULL, detail TEXT NOT NULL, done_when TEXT NOT NULL, kind TEXT NOT NULL,"
    " concepts TEXT NOT NULL, status TEXT NOT NULL, done_at INTEGER, deleted_at INTEGER NOT NULL)";

// The row with its place in the plan's order and the milestone it came before.
constexpr std::string_view kKeepRowSql =
    "INSERT INTO temp.deleted_milestones (id, assignment_id, place, before_id, title, detail, done_when, kind,"
    " concepts, status, done_at, deleted_at)"
    " SELECT m.id, m.assignment_id,"
    " (SELECT count(*) FROM milestones o WHERE o.assignment_id = m.assignment_id"
    "  AND (o.position, o.id) < (m.position, m.id)),"
    " (SELECT o.id FROM milestones o WHERE o.assignment_id = m.assignment_id"
    "  AND (o.position, o.id) > (m.position, m.id) ORDER BY o.position, o.id LIMIT 1),"
    " m.title, m.detail, m.done_when, m.kind, m.concepts, m.status, m.done_at, ?2"
    " FROM milestones m WHERE m.id = ?1";

// Position 0 is only a placeholder until the restore renumbers the plan.
constexpr std::string_view kPutBackSql =
    "INSERT INTO milestones (id, assignment_id, position, title, detail, done_when, kind, concepts, status, "
    "done_at)"
    " SELECT id, assignment_id, 0, title, detail, done_when, kind, concepts, status, done_at"
    " FROM temp.deleted_milestones WHERE id = ?1";

struct KeptPlace {
  std::int64_t place = 0;
  std::optional<std::int64_t> before_id;
};

// Must run before any statement that names the kept table, since a fresh connection does not have
// it; running it again does nothing.
void keep_table(db::Connection& connection) { connection.execute_batch(kKeepTableSql); }

// Empty when the milestone was not deleted on this connection, belonged to another assignment, or
// was deleted too long ago. The age is tested here because old rows are cleared only by the next
// deletion.
std::optional<KeptPlace> kept_place(db::Connection& connection, std::int64_t assignment_id,
                                    std::int64_t milestone_id) {
  db::Statement kept = connection.prepare(
      "SELECT place, before_id FROM temp.deleted_milestones"
      " WHERE id = ?1 AND assignment_id = ?2 AND deleted_at >= ?3");
  kept.bind_all(milestone_id, assignment_id, unix_now() - kDeletedMilestoneKeptSeconds);
  if (!kept.step()) return std::nullopt;
  return KeptPlace{kept.get<std::int64_t>(0), kept.get<std::optional<std::int64_t>>(1)};
}

// The order by position and then id must match the one used when a row is kept, or the saved place
// would point elsewhere.
std::vector<std::int64_t> milestone_order(db::Connection& connection, std::int64_t assignment_id) {
  db::Statement rows =
      connection.prepare("SELECT id FROM milestones WHERE assignment_id = ?1 ORDER BY position, id");
  rows.bind_all(assignment_id);
  std::vector<std::int64_t> ids;
  while (rows.step()) ids.push_back(rows.get<std::int64_t>(0));
  return ids;
}

// The query must take the id as its only parameter.
bool row_exists(db::Connection& connection, std::string_view sql, std::int64_t id) {
  db::Statement found = connection.prepare(sql);
  found.bind_all(id);
  return found.step();
}

}  // namespace

void delete_milestone(db::Connection& connection, std::int64_t milestone_id) {
  const std::int64_t now = unix_now();
  db::Transaction transaction(connection);
  keep_table(connection);
  // Clears expired rows and any earlier copy of this milestone, whose id would otherwise clash
  // with the primary key of the row kept next.
  connection.execute("DELETE FROM temp.deleted_milestones WHERE id = ?1 OR deleted_at < ?2", milestone_id,
                     now - kDeletedMilestoneKeptSeconds);
  // The copy reads the live row, so it has to come before the delete. Deleting the second of A, B,
  // C keeps place 1 and C as the milestone it came before. An unknown id copies nothing.
  connection.execute(kKeepRowSql, milestone_id, now);
  connection.execute("DELETE FROM milestones WHERE id = ?1", milestone_id);
  transaction.commit();
}

// Only the id of the given milestone is used; its title, status and other content come back from
// the kept row.
Expected<Unit, AiError> restore_milestone(db::Connection& connection, std::int64_t assignment_id,
                                          const Milestone& milestone) {
  db::Transaction transaction(connection);
  if (!row_exists(connection, "SELECT id FROM assignments WHERE id = ?1", assignment_id))
    return unexpected(new_ai_error("not_found", kNoSuchAssignment));
  if (row_exists(connection, "SELECT id FROM milestones WHERE id = ?1", milestone.id))
    return unexpected(new_ai_error("bad_request", kMilestoneAlreadyThere));
  keep_table(connection);
  const std::optional<KeptPlace> kept = kept_place(connection, assignment_id, milestone.id);
  if (!kept) return unexpected(new_ai_error("bad_request", kMilestoneNotDeletedHere));

  // Before the milestone it came before, when that is still in the plan; else at its old
  // place in the order, or last.
  std::vector<std::int64_t> order = milestone_order(connection, assignment_id);
  // With B kept as above, A and C give index 1, just before C. If C has gone as well, the old
  // place 1 is used, capped at the length of the order, and B goes last after A.
  const auto before = kept->before_id ? std::find(order.begin(), order.end(), *kept->before_id) : order.end();
  const std::size_t at = before != order.end() ? static_cast<std::size_t>(before - order.begin())
                                               : std::min(static_cast<std::size_t>(kept->place), order.size());
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), milestone.id);

  connection.execute(kPutBackSql, milestone.id);
  // Rows already at their index are not written. The others, including the restored one, are
  // numbered from 0 without gaps.
  db::Statement place = connection.prepare("UPDATE milestones SET position = ?2 WHERE id = ?1 AND position <> ?2");
  for (std::size_t index = 0; index < order.size(); ++index)
    place.run(order[index], static_cast<std::int64_t>(index));
  // The kept copy serves one restore; a later deletion keeps a new one.
  connection.execute("DELETE FROM temp.deleted_milestones WHERE id = ?1", milestone.id);
  transaction.commit();
  return Unit{};
}

}  // namespace ardel::setup
