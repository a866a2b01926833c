// One study-session turn (`session_step`): what the student sent is recorded, a claim is
// confirmed, the saved work is checked when due, the director writes the next item, and a
// completed milestone is followed by the notebook tidy-up and the next milestone's opening.

#include <cstdio>

#include "course/course.hpp"
#include "course/locked.hpp"
#include "intake/intake.hpp"
#include "session/running_turns.hpp"
#include "session/session.hpp"
#include "session/work_link.hpp"
#include "work/work.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kPhotosOnly = "Here's my work.";
constexpr std::string_view kCheckMyWork = "Check my work";
constexpr std::size_t kMaxRequestChars = 20'000;
constexpr std::string_view kRequestTooLong = "That message is too long. Send up to 20,000 characters at a time.";
constexpr std::string_view kStillAnswering =
    "This session is still answering your last message. Wait for its answer, then send again.";

// What section A found and decided.
struct SectionA {
  bool assignment_track = false;
  std::optional<std::int64_t> assignment_id;
  bool has_milestone = false;
  std::optional<Json> confirmation;
};

// The sections before the answer read the session without its board (`load_session_head`);
// only the answer reads the board, straight into its reply text.
template <class View>
Expected<View, AiError> found_or_error(std::optional<View> view) {
  if (!view) return unexpected(new_ai_error("not_found", kNoSuchSession));
  return std::move(*view);
}

}  // namespace

asio::awaitable<Expected<WrittenJson, AiError>> session_step(db::Database& database, AiProcess& ai,
                                                             std::int64_t session_id, TurnRequest turn) {
  if (auto rejected = intake::check_request_photos(turn.photos))
    co_return unexpected(new_ai_error("bad_request", *rejected));

  std::optional<std::string> request;
  if (turn.request && !is_blank(*turn.request)) request = std::string(course::trim_white_space(*turn.request));
  if (request && work::char_count(*request) > kMaxRequestChars)
    co_return unexpected(new_ai_error("bad_request", kRequestTooLong));
  if (!request && !turn.photos.empty()) request = std::string(kPhotosOnly);
  const std::optional<std::string> student_text = request       ? request
                                                  : turn.review ? std::optional<std::string>(kCheckMyWork)
                                                                : std::nullopt;
  const bool typed = turn.typed || !turn.photos.empty();

  // One turn of a session at a time: the board's next key is taken before the director is
  // asked, so two turns at once would clash on it.
  const RunningTurn running(database, session_id);
  if (!running.held()) co_return unexpected(new_ai_error("bad_request", kStillAnswering));

  auto section_a = course::locked(database, [&](db::Connection& connection) -> Expected<SectionA, AiError> {
    auto view = found_or_error(load_session_head(connection, session_id));
    if (!view) return unexpected(std::move(view).error());
    if (request) {
      record_session_event(connection, session_id, view->course_id, std::nullopt,
                           {{"photos", turn.photos.size()}, {"text", *request}, {"type", "request"}});
    }
    if (student_text)
      append_student_item(connection, session_id, *student_text, intake::photo_data_urls(turn.photos));
    SectionA found;
    if (turn.claim) found.confirmation = milestone_done_action(connection, *view);
    found.assignment_track = view->assignment_id && view->track == "assignment";
    found.assignment_id = view->assignment_id;
    found.has_milestone = view->milestone.has_value();
    return found;
  });
  if (!section_a) co_return unexpected(std::move(section_a).error());

  const std::optional<Json>& confirmation = section_a->confirmation;
  if (confirmation) request.reset();
  // A claim is pending only when it was recorded, against a current milestone.
  const bool claim_pending = turn.claim && section_a->has_milestone && !confirmation;

  TurnWork work;
  if (section_a->assignment_track) {
    auto synced = sync_work_for_turn(database, ai, *section_a->assignment_id, turn.review || claim_pending);
    auto collected = co_await std::move(synced);
    if (!collected) co_return unexpected(std::move(collected).error());
    work = std::move(*collected);
  }

  if (work.check && (turn.review || (claim_pending && work.check->reviewed))) {
    const auto post_check = [&](db::Connection& connection) -> Expected<std::optional<WrittenJson>, AiError> {
      auto view = found_or_error(load_session_head(connection, session_id));
      if (!view) return unexpected(std::move(view).error());
      record_session_event(connection, session_id, view->course_id, std::nullopt,
                           {{"summary", work.check->summary}, {"type", "work_check"}});
      insert_board_item(connection, session_id, view->course_id, board_item_count(connection, session_id),
                        std::nullopt, Json::array(), {{"action", "work_check"}, {"check", work.check->check}});
      // Nothing new to talk about: the check is the turn's answer. A confirmed claim goes
      // on to the next milestone all the same.
      if (!claim_pending && !request && !work.check->made_difference && !confirmation) {
        auto final_view = found_or_error(session_view_text(connection, session_id));
        if (!final_view) return unexpected(std::move(final_view).error());
        return std::optional<WrittenJson>(std::move(*final_view));
      }
      return std::optional<WrittenJson>();
    };
    auto checked = course::locked(database, post_check);
    if (!checked) co_return unexpected(std::move(checked).error());
    if (*checked) co_return std::move(**checked);
  }

  std::optional<Json> completion = confirmation;
  if (!confirmation) {
    auto step = run_director_step(database, ai, session_id, request, typed, turn.photos, work.summaries);
    auto stepped = co_await std::move(step);
    if (!stepped) co_return unexpected(std::move(stepped).error());
    completion = std::move(*stepped);
  }

  if (completion && course::reply_member(*completion, "nextTitle").is_string()) {
    auto course = course::locked(database, [&](db::Connection& connection) -> Expected<std::int64_t, AiError> {
      auto view = found_or_error(load_session_head(connection, session_id));
      if (!view) return unexpected(std::move(view).error());
      return view->course_id;
    });
    if (!course) co_return unexpected(std::move(course).error());
    const Json& done = course::reply_member(*completion, "doneTitle");
    auto tidy = reflect_on_milestone(database, ai, done.is_string() ? done.get<std::string>() : std::string(),
                                     *course, (*completion)["nextTitle"].get<std::string>());
    // The milestone is completed already: a tidy-up that fails, or cannot start (signed
    // out), is noted and the turn goes on to open the next milestone.
    auto tidied = co_await std::move(tidy);
    if (!tidied) std::fprintf(stderr, "ardel: notebook tidy-up skipped: %s\n", tidied.error().message.c_str());
    auto opening = run_director_step(database, ai, session_id, std::nullopt, false, {}, work.summaries);
    auto opened = co_await std::move(opening);
    if (!opened) co_return unexpected(std::move(opened).error());
  }

  auto final_view = course::locked(database, [&](db::Connection& connection) {
    return found_or_error(session_view_text(connection, session_id));
  });
  co_return final_view;
}

}  // namespace ardel::session
