// The course notebook rewritten by the AI component after a milestone is finished.

#include "course/course.hpp"
#include "course/locked.hpp"
#include "session/session.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kReflectionRoute = "reflection";
constexpr std::string_view kMilestonePurpose = "milestone";

}  // namespace

// Works in two locked sections, one reading the notebook and one storing the new text, with the
// model asked between them. Errors from either section or from the route access go back to the
// caller.
asio::awaitable<Expected<Unit, AiError>> reflect_on_milestone(db::Database& database, AiProcess& ai,
                                                              std::string done, std::int64_t course_id,
                                                              std::optional<std::string> next) {
  auto notebook = course::locked(database, [&](db::Connection& connection) -> Expected<std::string, AiError> {
    return notebook_text(connection, course_id);
  });
  if (!notebook) co_return unexpected(std::move(notebook).error());
  // A blank notebook ends here, before any access is asked for, so no model call is made for it.
  if (is_blank(*notebook)) co_return Unit{};

  auto access = route_access(ai, kReflectionRoute);
  if (!access) co_return unexpected(std::move(access).error());
  Json params{{"input", {{"done", done}, {"next", next ? Json(*next) : Json(nullptr)}, {"notebook", *notebook}}},
              {"reflection", std::move(access).value()}};
  auto call = course::model_call(database, ai, std::string(kReflectionRoute), std::string(kMilestonePurpose),
                                 "tidyNotebook", std::move(params));
  auto reply = co_await std::move(call);
  // A failed call still answers success: the old notebook simply stays.
  if (!reply) co_return Unit{};
  const auto store = [&](db::Connection& connection) -> Expected<Unit, AiError> {
    // The calls are recorded before the reply's content is looked at, so a reply without a usable
    // notebook is recorded too.
    db::record_model_calls(connection, kReflectionRoute, kMilestonePurpose, course::reply_calls(*reply));
    const Json& rewritten = course::reply_member(course::reply_member(*reply, "data"), "notebook");
    // A notebook that is missing or not a string leaves the stored text alone.
    if (rewritten.is_string())
      rewrite_notebook(connection, course_id, *notebook,
                       course::trim_white_space(rewritten.get_ref<const std::string&>()));
    return Unit{};
  };
  auto stored = course::locked(database, store);
  co_return stored;
}

}  // namespace ardel::session
