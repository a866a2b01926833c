#pragma once
//! Assignment setup: an assignment's course and the context the AI component is told about
//! it, the setup questions and the student's answers, planning into milestones, and the
//! milestone store (listing, adding, editing, reordering, restarting, progress).
//!
//! Operations that take a `db::Connection` run while the caller holds the database lock
//! and throw `db::Error` on a database failure, unless they answer `AiError` themselves.
//! Operations that take the `db::Database` take the lock themselves, in sections, never
//! across a wait, and answer `AiError`.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "records/expected.hpp"
#include "records/records.hpp"

namespace ardel {

//! The current time in whole seconds since the Unix epoch; 0 when the clock reads earlier.
std::int64_t unix_now();

namespace setup {

inline constexpr std::string_view kNoSuchAssignment = "No such assignment";
inline constexpr std::string_view kNoSuchMilestone = "No such milestone";
inline constexpr std::string_view kNoSuchCourse = "No such course";
inline constexpr std::string_view kNotSetUp = "This assignment isn't set up yet.";
inline constexpr std::string_view kMilestoneNeedsName = "Give the milestone a name.";
inline constexpr std::string_view kMilestoneAlreadyThere = "That milestone is already in the plan.";
inline constexpr std::string_view kMilestoneNotDeletedHere =
    "That milestone can't be put back: only one just deleted from this plan can.";
//! How long a deleted milestone can still be put back: well past the plan's Undo, however
//! long the changes queued before it take.
inline constexpr std::int64_t kDeletedMilestoneKeptSeconds = 600;

//! Characters of file text one assignment context carries, over all files.
inline constexpr std::size_t kContextTextBudget = 20'000;
//! Characters of one file's text in an assignment context.
inline constexpr std::size_t kContextFileCap = 8'000;

// ---- The assignment and its context ---------------------------------------------------

//! The course of an assignment: `not_found` "No such assignment" when there is no such
//! row, kind `server` with the database's text when the lookup fails.
Expected<std::int64_t, AiError> course_of_assignment(db::Connection& connection, std::int64_t assignment_id);

//! What the AI component is told about an assignment for its setup and its plan: the
//! course label, the assignment's name, summary and read questions, the start of its
//! files' texts within kContextTextBudget (read through the course text cache, every file
//! looked up), and the course's concepts and units. Keys: assignment, concepts, course,
//! files, units.
Expected<Json, AiError> assignment_context(db::Connection& connection, std::int64_t assignment_id);

// ---- Setup questions and answers -------------------------------------------------------

//! The assignment's setup: its status word, questions, answers, scope and milestones;
//! none when it has no setup row.
std::optional<SetupState> setup_state(db::Connection& connection, std::int64_t assignment_id);
//! The setup, or `not_found` "This assignment isn't set up yet."; database failures are
//! kind `server`.
Expected<SetupState, AiError> require_setup(db::Connection& connection, std::int64_t assignment_id);
//! The stored questions; none when there is no row or the stored list does not decode.
std::vector<Question> load_setup_questions(db::Connection& connection, std::int64_t assignment_id);
//! The stored answers object (question id → value); empty when missing or not an object.
Json load_setup_answers(db::Connection& connection, std::int64_t assignment_id);
//! Stores a reply's questions and `known` as received, keeping the answers whose ids recur.
//! Milestones, scope and planned time are left alone.
void save_setup_questions(db::Connection& connection, std::int64_t assignment_id, const Json& questions,
                          const Json& known);
//! Stores the answer under the question id, trimmed (null when absent or blank);
//! `not_found` when the assignment has no setup row.
Expected<Unit, AiError> save_setup_answers(db::Connection& connection, std::int64_t assignment_id,
                                           const std::string& question_id,
                                           const std::optional<std::string>& answer);
//! The `answer_setup` command: `save_setup_answers` under the lock.
Expected<Unit, AiError> answer_setup_question(db::Database& database, std::int64_t assignment_id,
                                              const std::string& question_id,
                                              const std::optional<std::string>& answer);

//! The `start_assignment_setup` command: the stored setup unless `fresh`, else (or when
//! there is none) new questions from the AI component, stored and read back.
asio::awaitable<Expected<SetupState, AiError>> start_assignment_setup(db::Database& database, AiProcess& ai,
                                                                      std::int64_t assignment_id, bool fresh);

// ---- Planning ----------------------------------------------------------------------------

//! The texts of the required questions that have no text answer, in stored order.
std::vector<std::string> setup_qa_texts(db::Connection& connection, std::int64_t assignment_id);
//! Every stored question as {id, question, answer (null when none)}, in stored order.
Json setup_qa_pairs(db::Connection& connection, std::int64_t assignment_id);
//! Replaces the milestones that are not done with the plan's (after the done ones) and
//! stores the scope, in one transaction.
void store_assignment_plan(db::Connection& connection, std::int64_t assignment_id, const Json& scope,
                           std::span<const NewMilestone> milestones);
//! The `plan_assignment` command: a plan from the AI component for a set-up assignment
//! whose required questions are answered, stored, and the setup read back.
asio::awaitable<Expected<SetupState, AiError>> plan_assignment(db::Database& database, AiProcess& ai,
                                                               std::int64_t assignment_id);

// ---- Milestones -----------------------------------------------------------------------

//! The assignment's milestones in (position, id) order; an unknown assignment has none.
std::vector<Milestone> list_milestones(db::Connection& connection, std::int64_t assignment_id);
//! The current milestone: the first of the list, in list order, whose status is "todo".
std::optional<Milestone> first_todo_milestone(std::span<const Milestone> milestones);
//! Adds a milestone after the assignment's last one (texts trimmed, kind as given);
//! the new row's id. The caller refuses a blank title first. An unknown assignment fails
//! on its foreign key.
std::int64_t append_milestone(db::Connection& connection, std::int64_t assignment_id,
                              const NewMilestone& milestone);
//! Applies an edit statement by statement (title when not blank, detail, done-when, then
//! a status of exactly "todo", "done" or "skipped" with its done time); other status words
//! and unknown ids change nothing.
void update_milestone_fields(db::Connection& connection, const MilestoneEdit& edit);
//! Deletes one milestone by id, in one transaction; the others keep their positions. The
//! row, its place in the order and the milestone after it are kept with the connection
//! (not in the file) for kDeletedMilestoneKeptSeconds, for restore_milestone.
void delete_milestone(db::Connection& connection, std::int64_t milestone_id);
//! Puts back a milestone deleted from this assignment within kDeletedMilestoneKeptSeconds,
//! in one transaction: the row as it was deleted (only `milestone.id` is read), placed before
//! the milestone it came before when that is still there, else at its old place in the order
//! (or last), and the plan's positions renumbered 0..n-1. `not_found` "No such assignment";
//! `bad_request` kMilestoneAlreadyThere for an id in use, kMilestoneNotDeletedHere for any
//! other id.
Expected<Unit, AiError> restore_milestone(db::Connection& connection, std::int64_t assignment_id,
                                          const Milestone& milestone);
//! Gives the i-th id of the list position i, in one transaction; ids of other assignments
//! change nothing, milestones left out keep their positions.
void reorder_milestone_positions(db::Connection& connection, std::int64_t assignment_id,
                                 std::span<const std::int64_t> ids);
//! Puts the whole assignment, or one of its milestones, back to "todo" in one transaction:
//! reviews of it deleted, board links to it removed, (whole assignment) every note
//! resolved, every work file unreviewed, and the open assignment-track sessions ended.
//! `not_found` "No such assignment" / "No such milestone" change nothing.
Expected<Unit, AiError> reset_assignment_progress(db::Connection& connection, std::int64_t assignment_id,
                                                  std::optional<std::int64_t> milestone_id);
//! One entry per assignment of the course, by assignment name: its progress word, done
//! and counted milestones, and the current milestone's title.
//! Its one read (?1 the course), named so that its query plan can be checked: every count
//! and the current title come from the `milestones_assignment` index's range of each
//! assignment, in the same statement.
inline constexpr std::string_view kProgressByCourseSql =
    "SELECT a.id, s.assignment_id IS NOT NULL, s.scope IS NOT NULL, COUNT(m.id),"
    " COUNT(CASE WHEN m.status = 'todo' THEN 1 END), COUNT(CASE WHEN m.status = 'done' THEN 1 END),"
    " COUNT(CASE WHEN m.status != 'skipped' THEN 1 END),"
    " (SELECT t.title FROM milestones t WHERE t.assignment_id = a.id AND t.status = 'todo'"
    " ORDER BY t.position, t.id LIMIT 1)"
    " FROM assignments a LEFT JOIN assignment_setup s ON s.assignment_id = a.id"
    " LEFT JOIN milestones m ON m.assignment_id = a.id"
    " WHERE a.course_id = ?1 GROUP BY a.id ORDER BY a.name, a.id";
std::vector<SetupProgress> setup_progress_by_course(db::Connection& connection, std::int64_t course_id);

//! What finishing or skipping the current milestone tells the study sessions. The sessions
//! module provides both; lib hands them to `edit_milestone`.
struct MilestoneFinishedHooks {
  //! Records a `milestone_done` event naming the title in every open session of the
  //! assignment. Runs under the database lock; throws `db::Error`.
  std::function<void(db::Connection& connection, std::int64_t assignment_id, const std::string& title)>
      record_event_in_open_sessions;
  //! Lets the course notebook be tidied after `done` (the next milestone's title, if any).
  //! Takes the database lock itself; its outcome is not looked at.
  std::function<asio::awaitable<void>(std::string done, std::int64_t course_id, std::optional<std::string> next)>
      reflect_on_milestone;
};

//! The `edit_milestone` command: applies the edit, and when it finishes or skips the
//! assignment's current milestone, resolves its open notes, tells the open sessions and
//! lets the notebook be tidied (whose failure never fails the edit).
asio::awaitable<Expected<Unit, AiError>> edit_milestone(db::Database& database, MilestoneEdit edit,
                                                        MilestoneFinishedHooks hooks);

}  // namespace setup
}  // namespace ardel
