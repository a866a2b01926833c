/*
 * Runs one review of an assignment's work in three steps. A first locked section syncs the files
 * and gathers the request, the model call is awaited outside any locked section, and a second
 * locked section stores the reply. Stored rows can change during the wait, so the request's note
 * ids and file fingerprints are carried along in PreparedReview and the reply is applied to those.
 * When no review is due, the first step's outcome is returned and no model is called.
 */
#include <algorithm>
#include <set>

#include "course/course.hpp"
#include "course/locked.hpp"
#include "setup/setup.hpp"
#include "work/work.hpp"

namespace ardel::work {
namespace {

constexpr std::string_view kGeneratorRoute = "generator";
constexpr std::string_view kJudgeRoute = "judge";
constexpr std::string_view kReviewPurpose = "review";
// Limits the summed bytes of the file texts sent in full; names, notes and questions are not
// counted.
constexpr std::uint64_t kReviewBudgetBytes = 40'000;
constexpr std::string_view kReviewDidNotFit = "The review came back in a form Ardel can't read. Try again.";

//! Everything a review request needs, gathered in the first locked section.
struct PreparedReview {
  WorkReviewOutcome outcome;
  // Stays false on the early returns of prepare_review, which tells run_work_review to stop after
  // the sync.
  bool due = false;
  Json input;
  std::optional<std::int64_t> milestone_id;
  // Files whose text was sent, with the fingerprint it had then. The fingerprint later shows
  // whether the stored text is still the one reviewed.
  std::vector<ReviewedFile> carried;
  std::vector<ReviewedFile> oversized;
  // In the order the notes were sent, because a reply names a note by its position in that list,
  // counted from 1.
  std::vector<std::int64_t> open_note_ids;
  std::set<std::pair<std::string, std::string>> open_before;  // (relPath, text)
};

Json review_input(db::Connection& connection, std::int64_t course_id, std::int64_t assignment_id,
                  const SetupState& setup, const std::optional<Milestone>& current, const ReviewFileSet& picked,
                  const std::vector<WorkNote>& open_notes) {
  const CourseModel model = course::course_overview(connection, course_id);
  Json questions = Json::array();
  for (const CourseModelAssignment& entry : model.assignments) {
    if (entry.id != assignment_id) continue;
    for (const ReadQuestion& question : entry.questions)
      questions.push_back(Json{{"label", question.label}, {"text", question.text}});
  }
  const Json& summary = course::reply_member(setup.scope, "summary");
  Json files = Json::array();
  for (const ReviewFile& file : picked.files)
    files.push_back(Json{{"path", file.rel_path},
                         {"text", file.text},
                         {"isNew", file.is_new},
                         {"changedLines", file.changed_lines}});
  Json others = Json::array();
  for (const OtherWorkFile& file : picked.other_files)
    others.push_back(Json{{"path", file.path}, {"lines", file.lines}});
  // No ids are sent. The array order is the only link back to open_note_ids, so both must be built
  // from the same list without skipping entries.
  Json notes = Json::array();
  for (const WorkNote& note : open_notes)
    notes.push_back(Json{{"file", note.rel_path}, {"line", note.line}, {"text", note.text}});
  return Json{
      {"course", model.title.value_or("")},
      {"scope", summary.is_string() ? summary : Json("")},
      {"stack", course::reply_member(setup.scope, "stack")},
      {"milestone", current ? Json{{"title", current->title}, {"doneWhen", current->done_when}} : Json(nullptr)},
      {"questions", std::move(questions)},
      {"files", std::move(files)},
      {"otherFiles", std::move(others)},
      {"openNotes", std::move(notes)}};
}

Expected<PreparedReview, AiError> prepare_review(db::Connection& connection, std::int64_t assignment_id,
                                                 bool review_requested) {
  auto collected = collect_work_files(connection, assignment_id);
  if (!collected) return unexpected(std::move(collected).error());
  PreparedReview prepared;
  // Collecting and syncing share one locked section, since a file collected without its text
  // relies on its stored row still being there.
  prepared.outcome.files = sync_work_files(connection, assignment_id, *collected);
  if (!review_requested) return prepared;

  const std::optional<std::string> status = current_review_status(connection, assignment_id);
  // Both get the same status up front, so an outcome without a review shows no change; a finished
  // review overwrites the second.
  prepared.outcome.status_before = status;
  prepared.outcome.status_after = status;
  const std::optional<SetupState> setup = setup::setup_state(connection, assignment_id);
  if (!setup || prepared.outcome.files.empty()) return prepared;
  const std::optional<Milestone> current = setup::first_todo_milestone(setup->milestones);
  // A review is due when the current milestone has no readable verdict yet, even if no file
  // changed, or when some file differs from its reviewed fingerprint.
  prepared.due = (current && !status) || has_unreviewed_changes(connection, assignment_id);
  if (!prepared.due) return prepared;

  ReviewFileSet picked =
      pick_review_files(connection, assignment_id, milestone_keywords(current), kReviewBudgetBytes);
  for (const ReviewFile& file : picked.files) {
    if (file.is_new) {
      // A new file has no count of changed lines, which sets it apart from a changed one.
      prepared.outcome.changed.push_back(ChangedWorkFile{file.rel_path, std::nullopt});
    } else if (!file.changed_lines.empty()) {
      prepared.outcome.changed.push_back(ChangedWorkFile{file.rel_path, file.changed_lines.size()});
    }
    // Files picked for their notes or keywords are carried as well, though they are not reported
    // as changed.
    prepared.carried.push_back(ReviewedFile{file.rel_path, file.fp});
  }
  prepared.oversized = picked.oversized;
  auto course_id = setup::course_of_assignment(connection, assignment_id);
  if (!course_id) return unexpected(std::move(course_id).error());
  const std::vector<WorkNote> open_notes = list_work_notes(connection, assignment_id);
  for (const WorkNote& note : open_notes) {
    prepared.open_note_ids.push_back(note.id);
    prepared.open_before.emplace(note.rel_path, note.text);
  }
  prepared.input = review_input(connection, *course_id, assignment_id, *setup, current, picked, open_notes);
  if (current) prepared.milestone_id = current->id;
  return prepared;
}

//! The notes a reply keeps open: (note id, new text or none) for each entry that names one.
std::vector<std::pair<std::int64_t, std::optional<std::string>>> still_open_notes(
    const Json& entries, const std::vector<std::int64_t>& ids) {
  std::vector<std::pair<std::int64_t, std::optional<std::string>>> still_open;
  if (!entries.is_array()) return still_open;
  for (const Json& entry : entries) {
    const Json& n = course::reply_member(entry, "n");
    // Missing, negative, fractional and textual positions are skipped here, and the next check
    // drops those outside the list. With ids 12, 15 and 20, position 2 gives 15, while 0 and 4 are
    // ignored.
    if (!n.is_number_unsigned()) continue;
    const auto position = n.get<std::uint64_t>();
    if (position < 1 || position > ids.size()) continue;
    const Json& text = course::reply_member(entry, "text");
    // Without a new text the note keeps the one it has.
    still_open.emplace_back(ids[position - 1],
                            text.is_string() ? std::optional<std::string>(text.get<std::string>()) : std::nullopt);
  }
  return still_open;
}

//! A review whose shape cannot be read is refused whole rather than read as "no notes".
bool readable_review(const Json& review) {
  // Either list may be absent, which reads as empty, but one that is present must be an array;
  // even null is refused.
  if (!review.is_object()) return false;
  for (const char* key : {"notes", "stillOpen"}) {
    const auto found = review.find(key);
    if (found != review.end() && !found->is_array()) return false;
  }
  return true;
}

}  // namespace

asio::awaitable<Expected<WorkReviewOutcome, AiError>> run_work_review(db::Database& database, AiProcess& ai,
                                                                      std::int64_t assignment_id,
                                                                      bool review_requested) {
  auto prepared = course::locked(database, [&](db::Connection& connection) {
    return prepare_review(connection, assignment_id, review_requested);
  });
  if (!prepared) co_return unexpected(std::move(prepared).error());
  // Also the way out when no review was requested: the files are synced and nothing more.
  if (!prepared->due) co_return std::move(prepared->outcome);

  auto reviewer = route_access(ai, kGeneratorRoute);
  if (!reviewer) co_return unexpected(std::move(reviewer).error());
  // The judge's access is looked up only when there are questions, so a missing judge route can't
  // stop a review without them. This check must come before the input is moved into the
  // parameters.
  Json judge = nullptr;
  if (!prepared->input["questions"].empty()) {
    auto access = route_access(ai, kJudgeRoute);
    if (!access) co_return unexpected(std::move(access).error());
    judge = std::move(access).value();
  }
  Json params{{"reviewer", std::move(reviewer).value()},
              {"judge", std::move(judge)},
              {"input", std::move(prepared->input)}};
  auto call = course::model_call(database, ai, std::string(kGeneratorRoute), std::string(kReviewPurpose),
                                 "reviewWork", std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());

  const Json& result = *reply;
  co_return course::locked(database, [&](db::Connection& connection) -> Expected<WorkReviewOutcome, AiError> {
    // The calls are handed over before the review's shape is checked, so a refused review doesn't
    // skip this step. A call list that can't be read is passed on as an empty one.
    auto calls = call_records_from_json(course::reply_member(result, "calls"));
    db::record_model_calls(connection, kGeneratorRoute, kReviewPurpose,
                           calls ? *calls : std::vector<CallRecord>{});
    const Json& review = course::reply_member(result, "review");
    // Returns before anything of the review is applied, so the open notes and the reviewed state
    // stay as they were.
    if (!readable_review(review)) return unexpected(new_ai_error("invalid_output", kReviewDidNotFit));
    apply_work_review(connection, assignment_id, prepared->milestone_id, prepared->carried, prepared->oversized,
                      course::reply_member(review, "notes"),
                      still_open_notes(course::reply_member(review, "stillOpen"), prepared->open_note_ids),
                      course::reply_member(review, "evidence"));
    WorkReviewOutcome outcome = std::move(prepared->outcome);
    outcome.reviewed = true;
    // A note is reported when its path and text together were not open before. One kept open with
    // the same wording is left out, while one the reply reworded is included.
    for (WorkNote& note : list_work_notes(connection, assignment_id))
      if (!prepared->open_before.contains({note.rel_path, note.text})) outcome.notes.push_back(std::move(note));
    // Read again after applying, because the review just stored is now the latest one.
    outcome.status_after = current_review_status(connection, assignment_id);
    return outcome;
  });
}

}  // namespace ardel::work
