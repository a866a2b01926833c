/*
 * Brings the stored work files in line with what was just collected from disk and works out what
 * changed. sync_work_files compares fingerprints, rewrites changed texts, moves open notes along
 * with their lines and deletes rows of files that are gone. The reviewed fingerprint and text are
 * left alone on an update, so later comparisons still start from the last review. Line comparisons
 * count equal lines and ignore their position and trailing white space.
 */
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "course/course.hpp"
#include "files/files.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

//! The line without Unicode white space at its end.
std::string_view without_trailing_space(std::string_view line) {
  const std::string_view trimmed = course::trim_white_space(line);
  if (trimmed.empty()) return line.substr(0, 0);
  // Relies on the trimmed view pointing into the line itself: its offset plus its length keeps the
  // indentation and drops only the end.
  return line.substr(0, static_cast<std::size_t>(trimmed.data() - line.data()) + trimmed.size());
}

using LineCounts = std::unordered_map<std::string_view, std::size_t>;

// The keys are views into the text, so the text must outlive the map.
LineCounts count_lines(std::string_view text) {
  LineCounts counts;
  for (const std::string_view line : text_lines(text)) ++counts[without_trailing_space(line)];
  return counts;
}

struct LineChanges {
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
};

// Uses up one old line for each equal new one. From a, b, b to b, c, a the line c is added and one
// b is left over as removed; a line that only moved counts as neither.
LineChanges count_changes(std::string_view old_text, std::string_view new_text) {
  LineCounts counts = count_lines(old_text);
  LineChanges changes;
  for (const std::string_view line : text_lines(new_text)) {
    auto found = counts.find(without_trailing_space(line));
    if (found != counts.end() && found->second > 0) {
      --found->second;
    } else {
      ++changes.added;
    }
  }
  for (const auto& [line, left] : counts) changes.removed += left;
  return changes;
}

//! Moves the file's open notes to the nearest line that still reads as their line text.
void reanchor_notes(db::Connection& connection, std::int64_t assignment_id, const std::string& rel_path,
                    std::string_view text) {
  std::vector<std::string_view> candidates;
  for (const std::string_view line : text_lines(text)) candidates.push_back(course::trim_white_space(line));
  // An emptied file has no line to move to, so its notes keep their numbers.
  if (candidates.empty()) return;
  db::Statement notes = connection.prepare(
      "SELECT id, line, line_text FROM work_notes"
      " WHERE assignment_id = ?1 AND rel_path = ?2 AND status = 'open' AND line_text != ''");
  notes.bind_all(assignment_id, rel_path);
  struct Move {
    std::int64_t id;
    std::int64_t line;
  };
  // Collected first and applied after the loop, so that work_notes is not updated while the query
  // is still stepping through it.
  std::vector<Move> moves;
  while (notes.step()) {
    const auto id = notes.get<std::int64_t>(0);
    const auto line = notes.get<std::int64_t>(1);
    const std::string line_text = notes.get<std::string>(2);
    const std::size_t at = line <= 1 ? 0 : static_cast<std::size_t>(line - 1);
    // A note whose line still reads the same stays put, even if the same text also stands
    // elsewhere.
    if (at < candidates.size() && candidates[at] == line_text) continue;
    std::optional<std::int64_t> nearest;
    for (std::size_t index = 0; index < candidates.size(); ++index) {
      if (candidates[index] != line_text) continue;
      const auto number = static_cast<std::int64_t>(index + 1);
      // The strict comparison keeps the earlier line on a tie: for a note at 10 with matches at 8
      // and 12, it moves to 8.
      if (!nearest || std::llabs(number - line) < std::llabs(*nearest - line)) nearest = number;
    }
    // Without a match the note stays open at its old number.
    if (nearest) moves.push_back({id, *nearest});
  }
  for (const Move& move : moves)
    connection.execute("UPDATE work_notes SET line = ?2 WHERE id = ?1", move.id, move.line);
}

}  // namespace

// Numbers count from 1 in the new text. Old a, b against new a, x, blank, b gives only 2, because
// added blank lines are passed over. Removed lines leave no number, so the result can be empty for
// texts that differ.
std::vector<std::uint64_t> changed_line_numbers(std::string_view old_text, std::string_view new_text) {
  LineCounts counts = count_lines(old_text);
  std::vector<std::uint64_t> changed;
  std::uint64_t number = 0;
  for (const std::string_view line : text_lines(new_text)) {
    ++number;
    const std::string_view key = without_trailing_space(line);
    auto found = counts.find(key);
    if (found != counts.end() && found->second > 0) {
      --found->second;
    } else if (!key.empty()) {
      changed.push_back(number);
    }
  }
  return changed;
}

std::string work_file_fingerprint(std::string_view text) {
  const std::string_view texts[] = {text};
  return content_fingerprint(std::span<const std::string_view>(texts));
}

std::vector<WorkFileSummary> sync_work_files(db::Connection& connection, std::int64_t assignment_id,
                                             const std::vector<WorkFile>& files) {
  std::vector<WorkFileSummary> summaries;
  Json unchanged = Json::array();  // seen again with the same text
  db::Statement stored =
      connection.prepare("SELECT fp, reviewed_fp FROM work_files WHERE assignment_id = ?1 AND rel_path = ?2");
  for (const WorkFile& file : files) {
    // Cut at the same length as in text_facts, so that fingerprints from both places can be
    // compared.
    const std::string_view text = first_chars(file.text, kMaxWorkFileChars);
    stored.reset();
    stored.bind_all(assignment_id, file.path);
    const bool known = stored.step();
    const std::string old_fp = known ? stored.get<std::string>(0) : std::string();
    const auto reviewed_fp = known ? stored.get<std::optional<std::string>>(1) : std::nullopt;
    // The row's values are already copied out, and the reset ends this read before the row may be
    // rewritten below.
    stored.reset();

    // A file collected without its text brings only its line count. Its stored fingerprint stands
    // for the present one, and it is listed as unchanged.
    if (file.unread_lines) {
      // Checked against the stored row in the same locked section by the collection.
      if (!known) throw std::logic_error("an unread work file without its stored text");
      unchanged.push_back(file.path);
      summaries.push_back(
          WorkFileSummary{file.path, *file.unread_lines, 0, 0, false, !reviewed_fp || *reviewed_fp != old_fp});
      continue;
    }

    const std::string fp = work_file_fingerprint(text);
    const bool changed = known && old_fp != fp;
    LineChanges changes;
    if (known && !changed) {
      unchanged.push_back(file.path);
    } else {
      if (changed) {
        // Must be loaded before the write below replaces the stored text. A new file skips this
        // and reports no added lines, being marked as new instead.
        const std::optional<std::string> old_text = load_work_file_text(connection, assignment_id, file.path);
        changes = count_changes(old_text.value_or(""), text);
      }
      connection.execute(
          "INSERT INTO work_files (assignment_id, rel_path, fp, text, seen_at) VALUES (?1, ?2, ?3, ?4, ?5)"
          " ON CONFLICT (assignment_id, rel_path) DO UPDATE SET fp = ?3, text = ?4, seen_at = ?5",
          assignment_id, file.path, fp, text, unix_now());
      // Only a changed file can have shifted its lines, so notes are not searched for new or
      // unchanged ones.
      if (changed) reanchor_notes(connection, assignment_id, file.path, text);
    }
    summaries.push_back(WorkFileSummary{file.path, text_lines(text).size(), changes.added, changes.removed, !known,
                                        !known || !reviewed_fp || *reviewed_fp != fp});
  }

  // The same texts only move the time they were seen, all in one statement.
  if (!unchanged.empty())
    connection.execute(
        "UPDATE work_files SET seen_at = ?2 WHERE assignment_id = ?1 AND rel_path IN (SELECT value FROM "
        "json_each(?3))",
        assignment_id, unix_now(), to_json_text(unchanged));

  std::set<std::string_view> collected;
  for (const WorkFile& file : files) collected.insert(file.path);
  // Paths are gathered before deleting, so the table isn't changed under the running query. An
  // empty collection removes every stored file of the assignment.
  std::vector<std::string> vanished;
  db::Statement paths = connection.prepare("SELECT rel_path FROM work_files WHERE assignment_id = ?1");
  paths.bind_all(assignment_id);
  while (paths.step()) {
    std::string path = paths.get<std::string>(0);
    if (!collected.contains(path)) vanished.push_back(std::move(path));
  }
  // The reviewed state goes with the row, so a file that comes back later counts as new; its notes
  // are not touched here.
  for (const std::string& path : vanished)
    connection.execute("DELETE FROM work_files WHERE assignment_id = ?1 AND rel_path = ?2", assignment_id, path);
  return summaries;
}

bool has_unreviewed_changes(db::Connection& connection, std::int64_t assignment_id) {
  // IS NOT treats null as a value, so a file without a reviewed fingerprint counts as unreviewed;
  // with != the comparison would give null and miss it.
  return connection.query_value<bool>(
      "SELECT EXISTS (SELECT 1 FROM work_files WHERE assignment_id = ?1 AND reviewed_fp IS NOT fp)",
      assignment_id);
}

}  // namespace ardel::work
