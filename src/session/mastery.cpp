// Concept mastery: a score from 0 to 1 per concept of a course, moved by answered checks.

#include <algorithm>

#include "session/session.hpp"

namespace ardel::session {

void update_mastery(db::Connection& connection, std::int64_t course_id, std::string_view concept_name,
                    bool correct, bool first) {
  db::Statement row = connection.prepare("SELECT score FROM mastery WHERE course_id = ?1 AND concept = ?2");
  row.bind_all(course_id, concept_name);
  const double score = row.step() ? row.get<double>(0) : 0.0;
  // A wrong answer keeps four fifths of the score; a right one closes part of the gap to 1, 35
  // percent for the first answer to a block and 10 percent for later ones. From 0.5, that gives
  // 0.4, 0.675 or 0.55. A concept without a row starts at 0.
  const double moved = !correct ? score * 0.8 : score + (1.0 - score) * (first ? 0.35 : 0.1);
  // The score is worked out from the row read above, so both statements must run under the same
  // hold of the database lock. The counters are added up inside the SQL instead.
  connection.execute(
      "INSERT INTO mastery (course_id, concept, score, attempts, correct, last_at) VALUES (?1, ?2, ?3, 1, ?4, "
      "unixepoch())"
      " ON CONFLICT (course_id, concept) DO UPDATE SET score = excluded.score, attempts = attempts + 1,"
      " correct = correct + excluded.correct, last_at = unixepoch()",
      course_id, concept_name, std::clamp(moved, 0.0, 1.0), correct ? 1 : 0);
}

std::vector<MasteryEntry> recent_mastery(db::Connection& connection, std::int64_t course_id) {
  db::Statement rows = connection.prepare(
      "SELECT concept, score, attempts FROM mastery WHERE course_id = ?1 ORDER BY last_at DESC LIMIT 30");
  rows.bind_all(course_id);
  std::vector<MasteryEntry> entries;
  while (rows.step())
    entries.push_back(MasteryEntry{rows.get<std::string>(0), rows.get<double>(1), rows.get<std::int64_t>(2)});
  return entries;
}

}  // namespace ardel::session
