// Ending a session: its statistics, a reflection by the AI component, the rewritten notebook.

#include "course/course.hpp"
#include "course/locked.hpp"
#include "session/session.hpp"
#include "setup/setup.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kReflectionRoute = "reflection";
constexpr std::string_view kSessionPurpose = "session";
constexpr std::int64_t kReflectionEvents = 60;

// What the gathering section found.
struct Gathered {
  Json summary;  // the stored summary of a session closed before; null otherwise
  std::int64_t course_id = 0;
  std::string notebook;
  Json input;
};

// Everything the model will read is collected in one call, so that the wait for its reply needs no
// connection.
Expected<Gathered, AiError> gather(db::Connection& connection, std::int64_t session_id) {
  const std::optional<SessionView> view = load_session_head(connection, session_id);
  if (!view) return unexpected(new_ai_error("not_found", kNoSuchSession));
  Gathered gathered;
  // Only `summary` is set on this path; `input` stays null and `course_id` 0, so the caller has to
  // test the summary before it uses the rest.
  if (!view->summary.is_null()) {
    gathered.summary = view->summary;
    return gathered;
  }
  const std::optional<Course> course = db::get_course(connection, view->course_id);
  if (!course) return unexpected(new_ai_error("not_found", course::kNoSuchCourse));
  const CourseModel model = course::course_overview(connection, view->course_id);
  // The milestone window is off, so the reflection covers the whole session and not just the part
  // since the latest milestone.
  const RecentActivity activity =
      recent_session_context(connection, session_id, kReflectionEvents, false, std::nullopt);
  gathered.course_id = view->course_id;
  gathered.notebook = notebook_text(connection, view->course_id);

  // Stays null when the session has no assignment or the course model does not list it.
  Json assignment = nullptr;
  if (view->assignment_id) {
    for (const CourseModelAssignment& entry : model.assignments)
      if (entry.id == *view->assignment_id) {
        assignment = entry.name;
        break;
      }
  }
  Json mastery = Json::array();
  for (const MasteryEntry& entry : recent_mastery(connection, view->course_id))
    mastery.push_back(mastery_entry_value(entry));
  // Minutes are whole and at least 1: 30 seconds count as 1, 150 seconds as 2.
  gathered.input = Json{{"notebook", gathered.notebook},
                        {"course", model.title ? *model.title : course->name},
                        {"assignment", std::move(assignment)},
                        {"minutes", std::max<std::int64_t>((unix_now() - view->started_at) / 60, 1)},
                        {"moves", activity.moves},
                        {"events", activity.events},
                        {"mastery", std::move(mastery)}};
  return gathered;
}

// `did` only as a list of texts and `nextTime` only as a text; anything else is missing.
Json texts_or_null(const Json& value) {
  if (!value.is_array()) return nullptr;
  // One element that is not a text drops the whole list: ["a", 3] becomes null, while an empty
  // list is kept.
  for (const Json& element : value)
    if (!element.is_string()) return nullptr;
  return value;
}

}  // namespace

// Works in two database sections with the model call between them: `gather` reads, `close` writes.
// Whatever changes during the wait is met by `close`, which counts the statistics afresh and hands
// the notebook text from before the wait to `rewrite_notebook`, so that lines appended meanwhile
// survive.
asio::awaitable<Expected<Json, AiError>> reflect_and_close_session(db::Database& database, AiProcess& ai,
                                                                   std::int64_t session_id) {
  auto gathered =
      course::locked(database, [&](db::Connection& connection) { return gather(connection, session_id); });
  if (!gathered) co_return unexpected(std::move(gathered).error());
  if (!gathered->summary.is_null()) co_return gathered->summary;

  std::optional<Json> reflection;  // the reflection's data, when a reply arrived
  // Without director moves no model is asked, and the session closes on its statistics alone.
  if (!gathered->input["moves"].empty()) {
    auto access = route_access(ai, kReflectionRoute);
    // This return comes before `close`, so nothing is stored and the session is not ended here,
    // unlike after a failed reply.
    if (!access) co_return unexpected(std::move(access).error());
    Json params{{"input", gathered->input}, {"reflection", std::move(access).value()}};
    auto call = course::model_call(database, ai, std::string(kReflectionRoute), std::string(kSessionPurpose),
                                   "reflect", std::move(params));
    auto reply = co_await std::move(call);
    // A failed reply is not returned as an error: `reflection` stays empty and `close` still runs.
    if (reply) {
      course::record_calls(database, kReflectionRoute, kSessionPurpose, course::reply_calls(*reply));
      reflection = course::reply_member(*reply, "data");
    }
  }

  const auto close = [&](db::Connection& connection) -> Expected<Json, AiError> {
    Json summary = session_stats(connection, session_id);
    std::optional<std::string> plan;
    // The summary has the `did` and `nextTime` keys only when a reply arrived; within a reply, a
    // member of the wrong type becomes null.
    if (reflection) {
      summary["did"] = texts_or_null(course::reply_member(*reflection, "did"));
      const Json& next_time = course::reply_member(*reflection, "nextTime");
      summary["nextTime"] = next_time.is_string() ? next_time : Json(nullptr);
      const Json& notebook = course::reply_member(*reflection, "notebook");
      if (notebook.is_string())
        rewrite_notebook(connection, gathered->course_id, gathered->notebook,
                         notebook.get_ref<const std::string&>());
      const Json& plan_text = course::reply_member(*reflection, "plan");
      // Any other type leaves `plan` empty, so the session end is stored without one.
      if (plan_text.is_string()) plan = plan_text.get<std::string>();
    }
    store_session_end(connection, session_id, summary, plan);
    return summary;
  };
  auto closed = course::locked(database, close);
  co_return closed;
}

}  // namespace ardel::session
