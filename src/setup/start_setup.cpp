/*
 * Gives an assignment its setup state, either the one already stored or one built from a new model
 * reply. The database is used in two separate locked steps with the model call between them, so
 * the lock callbacks never span the wait for the reply. The first step yields a stored state or
 * the context to send; the second checks and saves the questions, then reads the state back. A
 * failure at any step ends the coroutine with its error.
 */
#include <variant>

#include "course/locked.hpp"
#include "setup/routes.hpp"
#include "setup/setup.hpp"

namespace ardel::setup {

asio::awaitable<Expected<SetupState, AiError>> start_assignment_setup(db::Database& database, AiProcess& ai,
                                                                      std::int64_t assignment_id, bool fresh) {
  // A stored setup is only read back unless a fresh one is asked for.
  using Prepared = std::variant<SetupState, Json>;
  // The variant tells the two good outcomes apart: a SetupState ends the work early, a Json goes
  // on to the model as its input.
  auto prepared = course::locked(database, [&](db::Connection& connection) -> Expected<Prepared, AiError> {
    if (!fresh) {
      if (std::optional<SetupState> stored = setup_state(connection, assignment_id))
        return Prepared(std::move(*stored));
    }
    auto context = assignment_context(connection, assignment_id);
    if (!context) return unexpected(std::move(context).error());
    return Prepared(std::move(context).value());
  });
  if (!prepared) co_return unexpected(std::move(prepared).error());
  if (auto* stored = std::get_if<SetupState>(&*prepared)) co_return std::move(*stored);

  auto planner = route_access(ai, kDirectorRoute);
  if (!planner) co_return unexpected(std::move(planner).error());
  Json params{{"planner", std::move(planner).value()}, {"input", std::move(std::get<Json>(*prepared))}};
  auto call = course::model_call(database, ai, std::string(kDirectorRoute), std::string(kSetupPurpose),
                                 "setupQuestions", std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());

  const Json& result = *reply;
  co_return course::locked(database, [&](db::Connection& connection) -> Expected<SetupState, AiError> {
    // Recording comes before the questions are checked, so it is also reached for a reply that is
    // refused below.
    db::record_model_calls(connection, kDirectorRoute, kSetupPurpose, course::reply_calls(result));
    const Json& data = course::reply_member(result, "data");
    const Json& questions = course::reply_member(data, "questions");
    // Questions that would read back as none are refused, so the student's answers stay.
    auto decoded = decode_json<std::vector<Question>>(questions);
    // The decoded questions serve only as a check; what is saved is the reply's own JSON.
    if (!decoded) return unexpected(new_ai_error("invalid_output", decoded.error()));
    save_setup_questions(connection, assignment_id, questions, course::reply_member(data, "known"));
    return require_setup(connection, assignment_id);
  });
}

}  // namespace ardel::setup
