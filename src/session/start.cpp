// Starting a session: idle sessions of the course are closed with a reflection, then the
// active session of the track is resumed or a new one started.

#include "course/course.hpp"
#include "course/locked.hpp"
#include "session/session.hpp"

namespace ardel::session {

asio::awaitable<Expected<WrittenJson, AiError>> start_session(db::Database& database, AiProcess& ai,
                                                              std::int64_t course_id,
                                                              std::optional<std::int64_t> assignment_id,
                                                              std::optional<std::string> track) {
  auto idle =
      course::locked(database, [&](db::Connection& connection) -> Expected<std::vector<std::int64_t>, AiError> {
        if (!db::get_course(connection, course_id))
          return unexpected(new_ai_error("not_found", course::kNoSuchCourse));
        if (assignment_id) {
          db::Statement owner = connection.prepare("SELECT course_id FROM assignments WHERE id = ?1");
          owner.bind_all(*assignment_id);
          if (!owner.step() || owner.get<std::int64_t>(0) != course_id)
            return unexpected(new_ai_error("not_found", course::kNoSuchAssignment));
        }
        return find_idle_open_sessions(connection, course_id);
      });
  if (!idle) co_return unexpected(std::move(idle).error());

  // A reflection that fails leaves its session open; the start goes on.
  for (const std::int64_t session_id : *idle) {
    auto closing = reflect_and_close_session(database, ai, session_id);
    (void)co_await std::move(closing);
  }

  const auto open = [&](db::Connection& connection) -> Expected<WrittenJson, AiError> {
    const std::int64_t id = open_or_resume_session(connection, course_id, assignment_id, track.value_or("course"));
    std::optional<WrittenJson> view = session_view_text(connection, id);
    if (!view) return unexpected(new_ai_error("not_found", kNoSuchSession));
    return std::move(*view);
  };
  auto opened = course::locked(database, open);
  co_return opened;
}

}  // namespace ardel::session
