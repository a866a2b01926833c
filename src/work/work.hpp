#pragma once
//! The student's work on an assignment: review notes, the linked code or work folder,
//! personal notes, the work files synced from disk, and the work check's forms.
//!
//! Operations that take a `db::Connection` run while the caller holds the database lock
//! and throw `db::Error` on a database failure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <asio/awaitable.hpp>

#include "ai/ai.hpp"
#include "db/db.hpp"
#include "records/records.hpp"

namespace ardel::work {

//! Characters of a work file's text that are stored, fingerprinted and compared.
inline constexpr std::size_t kMaxWorkFileChars = 60'000;

// ---- Notes, the code folder, personal notes -------------------------------------------

//! The assignment's open notes, by path then line.
std::vector<WorkNote> list_work_notes(db::Connection& connection, std::int64_t assignment_id);
//! Resolves one note by id; an unknown id changes nothing.
void resolve_note(db::Connection& connection, std::int64_t note_id);
//! The stored text of one work file (exact path); none when it was never synced.
std::optional<std::string> load_work_file_text(db::Connection& connection, std::int64_t assignment_id,
                                               std::string_view rel_path);
std::optional<std::string> code_folder_path(db::Connection& connection, std::int64_t assignment_id);
//! Links (or re-links) the folder; none unlinks it.
void set_code_folder(db::Connection& connection, std::int64_t assignment_id,
                     const std::optional<std::string>& path);
//! The student's notes; empty when none were saved.
std::string assignment_notes_text(db::Connection& connection, std::int64_t assignment_id);
//! Stores the notes exactly as typed.
void save_assignment_notes(db::Connection& connection, std::int64_t assignment_id, std::string_view text);

inline constexpr std::string_view kNotAWorkFolder = "Pick a folder (not a whole drive).";
inline constexpr std::string_view kWorkFolderTooBroad =
    "That folder is too big to hold one assignment's work. Pick the work's own folder instead.";

//! Why a folder (its canonical path) may not be an assignment's code or work folder: the
//! root (kNotAWorkFolder), the home folder or a folder holding the data folder
//! (kWorkFolderTooBroad), both of kind `bad_request`; none when it may. Linking checks the
//! picked folder, and every use of the linked folder checks what it resolves to now.
std::optional<AiError> refuse_work_folder(const std::string& canonical);

//! ASCII letters, digits and "-./:_~" as themselves; every other byte as "%XX".
std::string percent_encode(std::string_view text);

// ---- Lines ------------------------------------------------------------------------------

//! The lines of a text: split at line feeds, a carriage return before one dropped, no
//! line after a final line feed, none for the empty text.
std::vector<std::string_view> text_lines(std::string_view text);
//! The first `max_chars` characters of UTF-8 text, never splitting one.
std::string_view first_chars(std::string_view text, std::size_t max_chars);
//! The number of characters of UTF-8 text.
std::size_t char_count(std::string_view text);

//! `TextLines` of a stored work file's text: its lines, truncated at kMaxWorkFileChars.
TextLines work_file_lines(std::string_view text);

// ---- Work files -------------------------------------------------------------------------

//! One collected work file: a catalogued file's `rel_path`, or "{folder name}/{path}" for a
//! file of a linked code folder elsewhere, with its text as read.
struct WorkFile {
  std::string path;
  std::string text;
  //! Set, with `text` empty, for a file not read again: the collection found it unchanged
  //! since its stored text, which has this many lines.
  std::optional<std::uint64_t> unread_lines = std::nullopt;
};

//! Refreshes the course's catalogue, then reads the assignment's text and DOCX files and up
//! to 60 text files of a code folder linked outside the assignment's folder; a file whose
//! status (size, times, identity) is what it was when its stored text was read is not read
//! again. `sync_work_files` in the same locked section takes the files. A course folder,
//! assignment folder or code folder that cannot be read, in full, fails (`not_found`), so
//! nothing stored is forgotten; a linked folder that now resolves to one linking refuses
//! fails as linking does (refuse_work_folder), before anything is stored.
Expected<std::vector<WorkFile>, AiError> collect_work_files(db::Connection& connection,
                                                            std::int64_t assignment_id);
//! Stores each file's text (cut at kMaxWorkFileChars) with its fingerprint, counts the
//! lines added and removed since the last sync, moves open notes with their lines, and
//! forgets the files no longer collected. Statement by statement.
std::vector<WorkFileSummary> sync_work_files(db::Connection& connection, std::int64_t assignment_id,
                                             const std::vector<WorkFile>& files);
//! The fingerprint a work file's stored text is kept under.
std::string work_file_fingerprint(std::string_view text);
//! Whether some stored file was never reviewed or changed since its review.
bool has_unreviewed_changes(db::Connection& connection, std::int64_t assignment_id);
//! The numbers of the new text's non-blank lines that the old text does not account for.
std::vector<std::uint64_t> changed_line_numbers(std::string_view old_text, std::string_view new_text);

//! A file a review reads, with the fingerprint of the text it reads.
struct ReviewedFile {
  std::string rel_path;
  std::string fp;
};

//! A stored file a review carries in full.
struct ReviewFile {
  std::string rel_path;
  std::string text;
  std::string fp;
  std::vector<std::uint64_t> changed_lines;  //!< since its last review, ascending
  bool is_new = false;                       //!< never reviewed
};

//! A stored file a review only names.
struct OtherWorkFile {
  std::string path;
  std::uint64_t lines = 0;
};

struct ReviewFileSet {
  std::vector<ReviewFile> files;
  std::vector<OtherWorkFile> other_files;
  //! Named files too large for any request: they count as reviewed once named.
  std::vector<ReviewedFile> oversized;
};

//! Chooses the files a review carries in full within `budget` bytes: changed and new ones
//! first, then those with open notes, then those whose paths name the milestone's words.
ReviewFileSet pick_review_files(db::Connection& connection, std::int64_t assignment_id,
                                const std::vector<std::string>& keywords, std::uint64_t budget);

// ---- Reviews ----------------------------------------------------------------------------

//! Stores one answered review in one transaction: the files read are marked reviewed and
//! their open notes resolved, the notes still open reopened (praise excepted), the new
//! notes inserted on their lines, and the verdict recorded.
void apply_work_review(db::Connection& connection, std::int64_t assignment_id,
                       std::optional<std::int64_t> milestone_id, const std::vector<ReviewedFile>& reviewed,
                       const std::vector<ReviewedFile>& named_only, const Json& new_notes,
                       const std::vector<std::pair<std::int64_t, std::optional<std::string>>>& still_open,
                       const Json& evidence);
//! The text of a stored file's line (1 or less: the first), trimmed, at most 200 characters.
std::string note_line_text(db::Connection& connection, std::int64_t assignment_id, std::string_view path,
                           std::int64_t line);
//! The newest review's verdict with "stale" set, when that review was of `milestone_id`.
std::optional<Json> latest_work_review(db::Connection& connection, std::int64_t assignment_id,
                                       std::int64_t milestone_id);
//! The verdict status of the current milestone's latest review, if any.
std::optional<std::string> current_review_status(db::Connection& connection, std::int64_t assignment_id);
//! The student's short notes among the work files (.md, .txt), newest first, for a session.
std::vector<std::pair<std::string, std::string>> work_files_for_prompt(db::Connection& connection,
                                                                       std::int64_t assignment_id);

//! The words of the current milestone a review looks for in file paths.
std::vector<std::string> milestone_keywords(const std::optional<Milestone>& milestone);
//! Lower-cased words of more than 3 bytes, stop words and repeats left out, first seen first.
std::vector<std::string> extract_keywords(const std::vector<std::string>& texts);

//! A file a review carried in full that was new to reviews (no `lines`) or changed.
struct ChangedWorkFile {
  std::string path;
  std::optional<std::uint64_t> lines;
};

//! What a work review did.
struct WorkReviewOutcome {
  std::vector<WorkFileSummary> files;    //!< the sync's summaries
  std::vector<ChangedWorkFile> changed;  //!< when a review ran
  std::vector<WorkNote> notes;           //!< open notes the review added, reopened or reworded
  bool reviewed = false;
  //! The current milestone's review status before the run and after it (equal when no
  //! review ran).
  std::optional<std::string> status_before;
  std::optional<std::string> status_after;
};

//! Collects and syncs the work files and, when `review_requested` and a review is due, asks
//! the AI component for one and stores it. Takes the database lock itself, in sections.
asio::awaitable<Expected<WorkReviewOutcome, AiError>> run_work_review(db::Database& database, AiProcess& ai,
                                                                      std::int64_t assignment_id,
                                                                      bool review_requested);

//! The work check on the board: {reviewed, changed: [{path, lines}], notes}.
Json work_check_json(const WorkReviewOutcome& outcome);
Json changed_files_json(const std::vector<ChangedWorkFile>& changed);
//! "nothing changed since the last check", or "{} file(s) changed, {} new note(s)".
std::string work_check_summary(const WorkReviewOutcome& outcome);

}  // namespace ardel::work
