#pragma once
//! Study sessions: the session store and its board, student events, flashcard scheduling,
//! concept mastery and the course notebook.
//!
//! Every operation that takes a `db::Connection` runs while its caller holds the database
//! lock, takes no lock itself, never waits, and throws `db::Error` on a database failure.
//! The model-backed bodies take the `db::Database` and lock it in sections, never across a
//! wait for the AI component, answering `AiError`. Stored JSON that does not parse, or has
//! the wrong shape, never fails an operation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "records/expected.hpp"
#include "records/records.hpp"

namespace ardel::session {

inline constexpr std::string_view kNoSuchSession = "No such session";

//! An open session with no activity for this long is idle (45 minutes).
inline constexpr std::int64_t kIdleSeconds = 2700;

// ---- The session store and its board ---------------------------------------------------

//! The session with its board, current milestone and claim state; none when no session
//! has the id.
std::optional<SessionView> load_session_view(db::Connection& connection, std::int64_t session_id);
//! The same without its board items (`items` empty), for callers that read only the
//! session row, its current milestone and its claim state.
std::optional<SessionView> load_session_head(db::Connection& connection, std::int64_t session_id);
//! The view's reply text: the text `to_json_text` writes for `load_session_view`'s view,
//! with each item's stored blocks and move passed through as they are when they are in
//! the writer's form (and read and written again otherwise). Without `with_items`, `items`
//! is empty and `itemCount` follows it with the number of board items.
std::optional<WrittenJson> session_view_text(db::Connection& connection, std::int64_t session_id,
                                             bool with_items = true);

//! True when the session's newest "done_claim" event is newer than its newest
//! "milestone_done" event.
bool done_claim_state(db::Connection& connection, std::int64_t session_id);

//! Where the next board item of a session goes: key "s{session}-{n}" and position n.
struct ItemSlot {
  std::string key;
  std::int64_t position = 0;
};
ItemSlot board_item_count(db::Connection& connection, std::int64_t session_id);

//! Adds the student's own item (text and pictures as data-URL texts), unless the board's
//! last item is already the same student message with the same pictures.
void append_student_item(db::Connection& connection, std::int64_t session_id, std::string_view text,
                         const std::vector<std::string>& photos);

//! Stores one board item and a card (`INSERT OR IGNORE`) for each of its flashcard blocks,
//! in one transaction (the caller has none open).
void insert_board_item(db::Connection& connection, std::int64_t session_id, std::int64_t course_id,
                       const ItemSlot& slot, const std::optional<std::string>& say, const Json& blocks,
                       const Json& move);

//! Director items (not the student's, not work checks) created since the newest claim.
std::int64_t items_since_done_claim(db::Connection& connection, std::int64_t session_id);
//! Whether any board item of any session belongs to the milestone.
bool milestone_on_board(db::Connection& connection, std::int64_t milestone_id);

//! The course's newest course-track session, open or ended.
std::optional<std::int64_t> latest_course_session(db::Connection& connection, std::int64_t course_id);
//! The course's open sessions, on any track, without activity for kIdleSeconds.
std::vector<std::int64_t> find_idle_open_sessions(db::Connection& connection, std::int64_t course_id);
//! Resumes the course's newest active session of the track (and assignment), or ends every
//! open session of the course at its last activity and starts a new one. The track is
//! "assignment" only when asked for with an assignment; "course" otherwise.
std::int64_t open_or_resume_session(db::Connection& connection, std::int64_t course_id,
                                    std::optional<std::int64_t> assignment_id, std::string_view track);

//! Ends the session (keeping an earlier end time) with its summary, and the plan when given.
void store_session_end(db::Connection& connection, std::int64_t session_id, const Json& summary,
                       const std::optional<std::string>& plan);
//! {minutes, moves, checksRight, checks, cardsAdded}; a missing session throws.
Json session_stats(db::Connection& connection, std::int64_t session_id);
//! Cards whose id is the id of a block on the session's board.
std::int64_t cards_shown_in_session(db::Connection& connection, std::int64_t session_id);

// ---- Student events -------------------------------------------------------------------

//! Records one event of the student with its sentence, then reschedules a rated card or
//! moves the mastery of an answered item's concept.
void record_session_event(db::Connection& connection, std::int64_t session_id, std::int64_t course_id,
                          const std::optional<std::string>& item_key, const Json& event);

//! Records {"type": "milestone_done", "milestone": title} in every open session of the
//! assignment.
void record_event_in_open_sessions(db::Connection& connection, std::int64_t assignment_id, std::string_view title);

//! A session's latest event sentences (oldest first) and compact director moves.
struct RecentActivity {
  std::vector<std::string> events;
  std::vector<Json> moves;
};
//! With `milestone_window`, starts at the latest milestone boundary of the session. With
//! `newest_moves`, only that many of the newest moves are read and given: the same as the
//! end of the whole list.
RecentActivity recent_session_context(db::Connection& connection, std::int64_t session_id, std::int64_t limit,
                                      bool milestone_window, std::optional<std::int64_t> milestone_id,
                                      std::optional<std::size_t> newest_moves = std::nullopt);

// ---- Flashcards -----------------------------------------------------------------------

//! Longest interval a card is given.
inline constexpr double kMaxIntervalDays = 36500.0;
//! Most cards `due_cards` lists.
inline constexpr std::int64_t kDueCardsLimit = 200;

//! A card's schedule after one rating.
struct CardSchedule {
  double interval_days = 0.0;
  double ease = 2.5;
  std::int64_t lapses_added = 0;
  std::int64_t due_at = 0;
};
//! The schedule of a card with interval `interval_days` and `ease` rated `rating` at
//! `now`: "again", "hard", "easy", and "good" for any other text.
CardSchedule next_schedule(double interval_days, double ease, std::string_view rating, std::int64_t now);

//! Reschedules the card; an unknown card changes nothing.
void rate_card(db::Connection& connection, std::string_view card_id, std::string_view rating);
//! The due-card reads (?1 the time, ?2 the course, ?3 the limit), named so that their query
//! plans can be checked: one course's is a range of the `cards_due` index, already in order.
//! Cards due at the same time come in the order they were stored.
inline constexpr std::string_view kDueCardsOfCourseSql =
    "SELECT id, course_id, concept, front, back, due_at, interval_days, reps FROM cards"
    " WHERE course_id = ?2 AND due_at <= ?1 ORDER BY due_at, rowid LIMIT ?3";
inline constexpr std::string_view kDueCardsSql =
    "SELECT id, course_id, concept, front, back, due_at, interval_days, reps FROM cards"
    " WHERE due_at <= ?1 ORDER BY due_at, rowid LIMIT ?3";
inline constexpr std::string_view kDueCountOfCourseSql =
    "SELECT COUNT(*) FROM cards WHERE course_id = ?2 AND due_at <= ?1";
inline constexpr std::string_view kDueCountSql = "SELECT COUNT(*) FROM cards WHERE due_at <= ?1";

//! Cards due now, of one course or of all, oldest due first.
std::vector<Card> list_due_cards(db::Connection& connection, std::optional<std::int64_t> course_id,
                                 std::int64_t limit);
std::int64_t count_due_cards(db::Connection& connection, std::optional<std::int64_t> course_id);
//! A row of (id, course_id, concept, front, back, due_at, interval_days, reps).
Card card_from_row(const db::Statement& row);

// ---- Concept mastery ------------------------------------------------------------------

//! Moves the concept's score for one answer; `first`: the first answer to its block.
void update_mastery(db::Connection& connection, std::int64_t course_id, std::string_view concept_name,
                    bool correct, bool first);
//! The course's 30 most recently answered concepts, newest first.
std::vector<MasteryEntry> recent_mastery(db::Connection& connection, std::int64_t course_id);

// ---- The course notebook --------------------------------------------------------------

//! Adds the line "- {text trimmed}".
void append_to_notebook(db::Connection& connection, std::int64_t course_id, std::string_view text);
void replace_notebook(db::Connection& connection, std::int64_t course_id, std::string_view text);
//! The notebook; empty when the course has none.
std::string notebook_text(db::Connection& connection, std::int64_t course_id);
//! Replaces the notebook, read as `read_before`, by a model's rewrite of it; a blank
//! rewrite changes nothing, and lines appended since the read are kept after the new text.
void rewrite_notebook(db::Connection& connection, std::int64_t course_id, std::string_view read_before,
                      std::string_view text);

//! True when the text is empty or only Unicode white space.
bool is_blank(std::string_view text);

// ---- The director's context and step ------------------------------------------------

//! What the first section of a director step gathered.
struct OpeningContext {
  Json context;  //!< the session context the director reads
  std::int64_t course_id = 0;
  std::optional<std::int64_t> milestone_id;  //!< the session's current milestone
  bool has_questions = false;                //!< the session's assignment lists questions
};

//! The session context of one director step, with the student's request of the turn and
//! the work-file summaries of the turn (empty off the assignment track).
Expected<OpeningContext, AiError> session_opening_context(db::Connection& connection, std::int64_t session_id,
                                                          const std::optional<std::string>& request,
                                                          const std::vector<WorkFileSummary>& summaries);
//! The plan, claim state and saved work of an assignment-track session whose assignment has
//! a plan; null on every other session.
Json work_context(db::Connection& connection, const SessionView& view,
                  const std::vector<WorkFileSummary>& summaries);
//! "{title} due {due}" for the first `limit` assessments due today or later, in the order given.
std::vector<std::string> upcoming_due_lines(const std::vector<Assessment>& assessments, std::string_view today,
                                            std::size_t limit);

//! Completes the session's current milestone while a claim is pending, writing `doneTitle`
//! and `nextTitle` into `move`; otherwise changes nothing.
void complete_milestone(db::Connection& connection, std::int64_t session_id, std::int64_t course_id, Json& move);
//! Records the student's claim that the current milestone is done, and confirms it (the
//! milestone completed and posted on the board) when a claim was pending and answered.
//! The confirmation move, or none.
std::optional<Json> milestone_done_action(db::Connection& connection, const SessionView& view);

// ---- Model-backed bodies --------------------------------------------------------------

//! Ends the session with its statistics and, when the director wrote a move, a reflection
//! that also rewrites the course notebook. A session that has a summary answers it at once.
//! A failed reflection request still ends the session, with the statistics alone.
asio::awaitable<Expected<Json, AiError>> reflect_and_close_session(db::Database& database, AiProcess& ai,
                                                                   std::int64_t session_id);

//! Rewrites the course notebook after the milestone `done`, with `next` the one that follows.
//! A blank notebook asks nothing; a failed request is recorded and dropped.
asio::awaitable<Expected<Unit, AiError>> reflect_on_milestone(db::Database& database, AiProcess& ai,
                                                              std::string done, std::int64_t course_id,
                                                              std::optional<std::string> next);

//! One director step with the student's request (none for the step that opens the next
//! milestone). The final move when the step completed a milestone, else none.
asio::awaitable<Expected<std::optional<Json>, AiError>> run_director_step(db::Database& database, AiProcess& ai,
                                                                          std::int64_t session_id,
                                                                          std::optional<std::string> request,
                                                                          bool typed, std::vector<Photo> photos,
                                                                          std::vector<WorkFileSummary> summaries);

//! What the student sent with one turn.
struct TurnRequest {
  std::optional<std::string> request;
  bool claim = false;   //!< the student says the current milestone is done
  bool review = false;  //!< the student asks for a check of the saved work
  bool typed = false;   //!< the student typed the request
  std::vector<Photo> photos;
};
//! The `session_step` command: one turn of the session, answered with its view's text.
asio::awaitable<Expected<WrittenJson, AiError>> session_step(db::Database& database, AiProcess& ai,
                                                             std::int64_t session_id, TurnRequest turn);

//! The `start_session` command: closes the course's idle sessions with a reflection, then
//! resumes the active session of the track or starts a new one, and answers its view's text.
//! An unknown course, or an assignment not of the course, is refused before anything is done.
asio::awaitable<Expected<WrittenJson, AiError>> start_session(db::Database& database, AiProcess& ai,
                                                              std::int64_t course_id,
                                                              std::optional<std::int64_t> assignment_id,
                                                              std::optional<std::string> track);

}  // namespace ardel::session
