/*
 * Stores the result of a review and reads back what it left behind: note states, reviewed
 * fingerprints and the verdict on the current milestone. apply_work_review writes everything in
 * one transaction, and the status functions look only at the newest review row. It also picks the
 * short text files that go into prompts.
 */
#include <limits>

#include "course/course.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

constexpr std::size_t kMaxLineTextChars = 200;
constexpr std::size_t kMaxPromptNoteChars = 2'000;
constexpr std::size_t kMaxPromptNotesChars = 5'000;

//! A member of a reply note: the text, or the default when it is missing or not a text.
std::string note_text(const Json& note, const char* key, std::string_view fallback) {
  if (!note.is_object()) return std::string(fallback);
  const auto found = note.find(key);
  return found != note.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

// Gives 1 for a missing line, a fraction, a text or an unsigned number too large for a signed
// 64-bit value. Negative numbers pass through, and note_line_text then reads the first line for
// them.
std::int64_t note_line(const Json& note) {
  if (!note.is_object()) return 1;
  const auto found = note.find("line");
  if (found == note.end()) return 1;
  if (found->is_number_integer() && !found->is_number_unsigned()) return found->get<std::int64_t>();
  if (found->is_number_unsigned() &&
      found->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(found->get<std::uint64_t>());
  return 1;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size check comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string note_line_text(db::Connection& connection, std::int64_t assignment_id, std::string_view path,
                           std::int64_t line) {
  const std::optional<std::string> text = load_work_file_text(connection, assignment_id, path);
  if (!text) return {};
  const std::vector<std::string_view> lines = text_lines(*text);
  const std::size_t index = line <= 1 ? 0 : static_cast<std::size_t>(line - 1);
  // Past the end the line text is empty, and notes with an empty line text are left out when notes
  // are moved after an edit.
  if (index >= lines.size()) return {};
  return std::string(first_chars(course::trim_white_space(lines[index]), kMaxLineTextChars));
}

// The order matters: open notes of the reviewed files are resolved first, then those the reply
// keeps are reopened, then new ones are added. Resolving later would close notes that were just
// reopened or added.
void apply_work_review(db::Connection& connection, std::int64_t assignment_id,
                       std::optional<std::int64_t> milestone_id, const std::vector<ReviewedFile>& reviewed,
                       const std::vector<ReviewedFile>& named_only, const Json& new_notes,
                       const std::vector<std::pair<std::int64_t, std::optional<std::string>>>& still_open,
                       const Json& evidence) {
  db::Transaction transaction(connection);
  // The reviewed text is taken over only while the stored fingerprint is still the one sent. If
  // the file changed during the model call, the old fingerprint is recorded, differs from the
  // present one, and the file still counts as unreviewed.
  constexpr std::string_view kMarkReviewed =
      "UPDATE work_files SET reviewed_fp = ?3, reviewed_text = CASE WHEN fp = ?3 THEN text ELSE reviewed_text END"
      " WHERE assignment_id = ?1 AND rel_path = ?2";
  for (const ReviewedFile& file : reviewed) {
    connection.execute(
        "UPDATE work_notes SET status = 'resolved' WHERE assignment_id = ?1 AND rel_path = ?2 AND status = 'open'",
        assignment_id, file.rel_path);
    connection.execute(kMarkReviewed, assignment_id, file.rel_path, file.fp);
  }
  // Named only: nothing of their notes changes, but the change they carry has been seen.
  for (const ReviewedFile& file : named_only)
    connection.execute(kMarkReviewed, assignment_id, file.rel_path, file.fp);

  // Notes of kind 'good' are not reopened, so a review of their file closes them. The assignment
  // check keeps an id from another assignment out.
  db::Statement reopened = connection.prepare(
      "SELECT rel_path, line FROM work_notes WHERE id = ?1 AND assignment_id = ?2 AND kind != 'good'");
  for (const auto& [note_id, text] : still_open) {
    reopened.reset();
    reopened.bind_all(note_id, assignment_id);
    if (!reopened.step()) continue;
    const std::string path = reopened.get<std::string>(0);
    const auto line = reopened.get<std::int64_t>(1);
    // Path and line are read out before the reset, which ends the read on work_notes before the
    // same table is updated.
    reopened.reset();
    // The line text is taken afresh from the stored file, and COALESCE keeps the old wording when
    // the reply gave none. If a note is named twice, the later entry's text wins.
    connection.execute(
        "UPDATE work_notes SET status = 'open', line_text = ?2, text = COALESCE(?3, text) WHERE id = ?1", note_id,
        note_line_text(connection, assignment_id, path, line), text);
  }

  if (new_notes.is_array()) {
    for (const Json& note : new_notes) {
      const std::string path = note_text(note, "file", "");
      const std::int64_t line = note_line(note);
      connection.execute(
          "INSERT INTO work_notes (assignment_id, rel_path, line, line_text, text, kind) VALUES (?1, ?2, ?3, ?4, "
          "?5, ?6)",
          assignment_id, path, line, note_line_text(connection, assignment_id, path, line),
          note_text(note, "text", ""), note_text(note, "kind", "fix"));
    }
  }
  // A row is added even for a review without notes, since the verdict is read from here.
  connection.execute("INSERT INTO work_reviews (assignment_id, milestone_id, evidence) VALUES (?1, ?2, ?3)",
                     assignment_id, milestone_id, to_json_text(evidence));
  transaction.commit();
}

// Gives the newest review's evidence only if it belongs to this milestone. After reviews of
// milestones 3 and then 4, asking for 3 gives none; the older row is not searched for.
std::optional<Json> latest_work_review(db::Connection& connection, std::int64_t assignment_id,
                                       std::int64_t milestone_id) {
  db::Statement row = connection.prepare(
      "SELECT milestone_id, evidence FROM work_reviews WHERE assignment_id = ?1 ORDER BY id DESC LIMIT 1");
  row.bind_all(assignment_id);
  if (!row.step()) return std::nullopt;
  const auto of = row.get<std::optional<std::int64_t>>(0);
  if (!of || *of != milestone_id) return std::nullopt;
  Json evidence = parse_json_text(row.get<std::string>(1)).value_or(Json(nullptr));
  // True as soon as one work file of the assignment differs from its reviewed fingerprint, so a
  // verdict may be returned although the work has moved on.
  const bool stale = has_unreviewed_changes(connection, assignment_id);
  // Evidence that is null or can't be parsed becomes an empty object, so that the flag has
  // somewhere to go.
  if (evidence.is_null()) evidence = Json::object();
  // A verdict of another shape is kept whole beside the flag.
  if (!evidence.is_object()) evidence = Json{{"value", std::move(evidence)}};
  evidence["stale"] = stale;
  return evidence;
}

std::optional<std::string> current_review_status(db::Connection& connection, std::int64_t assignment_id) {
  const std::optional<Milestone> current =
      setup::first_todo_milestone(setup::list_milestones(connection, assignment_id));
  if (!current) return std::nullopt;
  const std::optional<Json> review = latest_work_review(connection, assignment_id, current->id);
  if (!review) return std::nullopt;
  const auto status = review->find("status");
  // No status means the same to callers as no review. The stale flag is not looked at here.
  if (status == review->end() || !status->is_string()) return std::nullopt;
  return status->get<std::string>();
}

std::vector<std::pair<std::string, std::string>> work_files_for_prompt(db::Connection& connection,
                                                                       std::int64_t assignment_id) {
  // The most recently seen files come first and so get the first claim on the shared limit; the
  // path settles ties.
  db::Statement rows = connection.prepare(
      "SELECT rel_path, text FROM work_files WHERE assignment_id = ?1 ORDER BY seen_at DESC, rel_path");
  rows.bind_all(assignment_id);
  std::vector<std::pair<std::string, std::string>> taken;
  std::size_t total = 0;
  while (rows.step()) {
    std::string path = rows.get<std::string>(0);
    const std::string lowered = course::lower_case(path);
    if (!ends_with(lowered, ".md") && !ends_with(lowered, ".txt")) continue;
    const std::string text = rows.get<std::string>(1);
    const std::string_view trimmed = course::trim_white_space(text);
    const std::size_t chars = char_count(trimmed);
    // Sizes are characters after trimming. A file over either limit is skipped without ending the
    // loop: after 2000 and 2000, one of 1500 would make 5500 and is left out, but one of 800 still
    // fits.
    if (chars == 0 || chars > kMaxPromptNoteChars || total + chars > kMaxPromptNotesChars) continue;
    total += chars;
    taken.emplace_back(std::move(path), std::string(trimmed));
  }
  return taken;
}

}  // namespace ardel::work
