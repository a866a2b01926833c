// Commands of study sessions: starting and ending sessions, the session view, student
// events and flashcards.

#include "lib/command_groups.hpp"
#include "lib/lib.hpp"
#include "session/session.hpp"

namespace ardel {
namespace {

// The caller gives only a session id; the course id the event is stored with is read from that
// session. Lookup and write share one answering_sql_errors call and one connection. An unknown
// session is answered with not_found and nothing is recorded.
Expected<Unit, AiError> record_event(AppState& state, std::int64_t session_id,
                                     const std::optional<std::string>& item_key, const Json& event) {
  // The return type is spelled out because the two returns differ in type and could not be
  // deduced. The result has two layers: the outer error stands for a failed database call, the
  // inner one for the missing session.
  auto recorded = answering_sql_errors(state, [&](db::Connection& connection) -> Expected<Unit, AiError> {
    const std::optional<SessionView> view = session::load_session_head(connection, session_id);
    if (!view) return unexpected(new_ai_error("not_found", session::kNoSuchSession));
    session::record_session_event(connection, session_id, view->course_id, item_key, event);
    return Unit{};
  });
  if (!recorded) return unexpected(std::move(recorded).error());
  // This value is itself an Expected, so reaching this line does not mean success: a not_found
  // from the lambda leaves through here.
  return std::move(recorded).value();
}

}  // namespace

// Quick rows run inside answering_sql_errors and are finished when the dispatch returns. The three
// rows at the end also need the AI process, so they are asynchronous and receive the database
// object instead of a connection, which keeps the lock from being held here while they wait.
std::vector<Command> session_commands() {
  std::vector<Command> rows;
  rows.push_back(sync_command("session_view", ErrorForm::Value, args(integer("sessionId")),
                              [](const CommandContext& context, std::int64_t session_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return session::session_view_text(connection, session_id);
                                });
                              }));
  rows.push_back(sync_command(
      "latest_session", ErrorForm::Value, args(integer("courseId"), optional_boolean("items")),
      [](const CommandContext& context, std::int64_t course_id, std::optional<bool> items) {
        // A course without a session is a normal case: it answers with an empty optional, not with
        // an error. Finding the session and writing its view happen on the same connection within
        // one call.
        return answering_sql_errors(context.state, [&](db::Connection& connection) -> std::optional<WrittenJson> {
          const auto latest = session::latest_course_session(connection, course_id);
          if (!latest) return std::nullopt;
          // Items are included unless the caller says otherwise: a missing flag and true both pass
          // true, and only an explicit false passes false.
          return session::session_view_text(connection, *latest, items.value_or(true));
        });
      }));
  rows.push_back(sync_command(
      "session_event", ErrorForm::Value, args(integer("sessionId"), optional_text("itemKey"), json_value("event")),
      [](const CommandContext& context, std::int64_t session_id, const std::optional<std::string>& item_key,
         const Json& event) { return record_event(context.state, session_id, item_key, event); }));
  rows.push_back(sync_command("due_cards", ErrorForm::Value, args(optional_integer("courseId")),
                              [](const CommandContext& context, std::optional<std::int64_t> course_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  // The list is capped by kDueCardsLimit, while due_count below
                                  // passes no limit, so the length of this list should not be used
                                  // as the count.
                                  return session::list_due_cards(connection, course_id, session::kDueCardsLimit);
                                });
                              }));
  rows.push_back(sync_command("due_count", ErrorForm::Value, args(optional_integer("courseId")),
                              [](const CommandContext& context, std::optional<std::int64_t> course_id) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  return session::count_due_cards(connection, course_id);
                                });
                              }));
  rows.push_back(sync_command("review_card", ErrorForm::Value, args(text("cardId"), text("rating")),
                              [](const CommandContext& context, std::string card_id, std::string rating) {
                                return answering_sql_errors(context.state, [&](db::Connection& connection) {
                                  // The rating goes on as the text received; this row does not
                                  // check it. Unit is the answer of a command that has nothing to
                                  // report but success.
                                  session::rate_card(connection, card_id, rating);
                                  return Unit{};
                                });
                              }));
  rows.push_back(async_command("start_session", ErrorForm::Value,
                               args(integer("courseId"), optional_integer("assignmentId"), optional_text("track")),
                               [](const CommandContext& context, std::int64_t course_id,
                                  std::optional<std::int64_t> assignment_id, std::optional<std::string> track) {
                                 return session::start_session(context.state.db, context.state.ai, course_id,
                                                               assignment_id, std::move(track));
                               }));
  rows.push_back(async_command(
      "session_step", ErrorForm::Value,
      args(integer("sessionId"), optional_text("request"), optional_boolean("claim"), optional_boolean("review"),
           optional_boolean("typed"), arg<std::optional<std::vector<Photo>>>("photos")),
      [](const CommandContext& context, std::int64_t session_id, std::optional<std::string> request,
         std::optional<bool> claim, std::optional<bool> review, std::optional<bool> typed,
         std::optional<std::vector<Photo>> photos) {
        // The fields are filled by position, so this order must match TurnRequest; swapping two of
        // the three flags would still compile. Missing flags become false and missing photos an
        // empty list, while the request stays optional, so no request and an empty one remain
        // distinct. A call with only sessionId 7 gives no request, false, false, false and no
        // photos.
        session::TurnRequest turn{std::move(request), claim.value_or(false), review.value_or(false),
                                  typed.value_or(false), std::move(photos).value_or(std::vector<Photo>{})};
        // The turn is a local of this lambda, which returns without waiting for the step, so it is
        // moved into the call.
        return session::session_step(context.state.db, context.state.ai, session_id, std::move(turn));
      }));
  rows.push_back(async_command("end_session", ErrorForm::Value, args(integer("sessionId")),
                               [](const CommandContext& context, std::int64_t session_id) {
                                 return session::reflect_and_close_session(context.state.db, context.state.ai,
                                                                           session_id);
                               }));
  return rows;
}

}  // namespace ardel
