/*
 * Has the AI component write a lesson on a typed topic and stores it. A first locked section
 * builds the context from the course, the call is awaited without the lock, and a second locked
 * section records the model calls and inserts the lesson. A blank topic, a failed route lookup or
 * an unknown course ends the work before the call is made.
 */
#include "course/course.hpp"
#include "course/locked.hpp"
#include "course/text.hpp"

namespace ardel::course {
namespace {

constexpr std::string_view kGeneratorRoute = "generator";
constexpr std::string_view kJudgeRoute = "judge";
constexpr std::string_view kLessonPurpose = "lesson";

}  // namespace

// The topic is taken by value because the coroutine's frame must own it across the wait. database
// and ai are references and must outlive the coroutine.
asio::awaitable<Expected<GeneratedLesson, AiError>> generate_lesson(db::Database& database, AiProcess& ai,
                                                                    std::int64_t course_id,
                                                                    std::string topic_typed,
                                                                    std::optional<std::int64_t> assignment_id) {
  const std::string topic(trim_white_space(topic_typed));
  if (topic.empty()) co_return unexpected(new_ai_error("bad_request", kLessonNeedsTopic));

  auto generator = route_access(ai, kGeneratorRoute);
  if (!generator) co_return unexpected(std::move(generator).error());

  auto context = locked(database, [&](db::Connection& connection) -> Expected<LessonContext, AiError> {
    // The course is looked up first because course_overview gives an empty model, not an error,
    // for an unknown id.
    const std::optional<Course> course = db::get_course(connection, course_id);
    if (!course) return unexpected(new_ai_error("not_found", kNoSuchCourse));
    return lesson_context(course_overview(connection, course_id), course->name, topic, assignment_id);
  });
  if (!context) co_return unexpected(std::move(context).error());

  // Stays null when there are no questions, so a failed judge route stops only a lesson that has
  // some.
  Json judge = nullptr;
  if (!context->questions.empty()) {
    auto access = route_access(ai, kJudgeRoute);
    if (!access) co_return unexpected(std::move(access).error());
    judge = std::move(access).value();
  }

  // Chosen before the call, since the request carries it and the row is stored under the same id.
  const std::string lesson_id = next_lesson_id();
  Json request{{"id", lesson_id},
               {"topic", topic},
               {"course", context->course},
               {"context", context->context},
               {"questions", context->questions}};
  Json params{
      {"generator", std::move(generator).value()}, {"judge", std::move(judge)}, {"request", std::move(request)}};
  auto call = model_call(database, ai, std::string(kGeneratorRoute), std::string(kLessonPurpose), "generateLesson",
                         std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());

  const Json& result = *reply;
  std::vector<std::string> notes = reply_notes(result);
  auto stored = locked(database, [&](db::Connection& connection) -> Expected<Unit, AiError> {
    db::record_model_calls(connection, kGeneratorRoute, kLessonPurpose, reply_calls(result));
    // NewLesson gets a copy of the notes; they are moved into the answer only after this section
    // has ended.
    insert_lesson(connection,
                  NewLesson{lesson_id, course_id, assignment_id, topic, reply_member(result, "lesson"), notes});
    return Unit{};
  });
  if (!stored) co_return unexpected(std::move(stored).error());
  co_return GeneratedLesson{lesson_id, std::move(notes)};
}

}  // namespace ardel::course
