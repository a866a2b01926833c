/*
 * Answers a course's doodle ids and asks the AI component only when no readable choice is stored.
 * For a new pick, one locked section gathers the course label and topics, the call is awaited
 * without the lock, and a second locked section records the calls, checks the ids against the
 * library and stores them. Later requests then get the stored list.
 */
#include <algorithm>
#include <set>

#include "course/course.hpp"
#include "course/locked.hpp"

namespace ardel::course {
namespace {

constexpr std::string_view kGeneratorRoute = "generator";
constexpr std::string_view kDoodlesPurpose = "doodles";
constexpr std::string_view kDoodlesDidNotFit =
    "The doodles picked for this course didn't match the library. Try again.";

// Carries what the request needs out of the first locked section, so the wait needs no connection.
struct DoodleInput {
  std::string course;
  std::vector<std::string> topics;
};

//! The reply's ids when they are a list of texts that all name doodles of the library.
std::optional<std::vector<std::string>> known_ids(const Json& result, const std::vector<DoodleEntry>& library) {
  // reply_member answers null for a missing level, so the two lookups can be nested without a
  // check between them.
  auto ids = decode_json<std::vector<std::string>>(reply_member(reply_member(result, "data"), "ids"));
  if (!ids) return std::nullopt;
  std::set<std::string_view> offered;
  for (const DoodleEntry& entry : library) offered.insert(entry.id);
  // One unknown id refuses the whole list: with a, b and c in the library, [a, z] fails. An empty
  // list and a repeated id pass.
  const bool all_known =
      std::all_of(ids->begin(), ids->end(), [&](const std::string& id) { return offered.contains(id); });
  if (!all_known) return std::nullopt;
  return std::move(ids).value();
}

}  // namespace

// The library is taken by value because it is needed again after the wait, to check the reply.
asio::awaitable<Expected<std::vector<std::string>, AiError>> pick_course_doodles(
    db::Database& database, AiProcess& ai, std::int64_t course_id, std::vector<DoodleEntry> library) {
  auto stored = course_doodle_ids(database, course_id);
  if (!stored) co_return unexpected(std::move(stored).error());
  // The outer value says the read worked, the inner one that a choice exists. A stored choice is
  // answered as it is, without a comparison with the library, and an empty one counts too.
  if (*stored) co_return std::move(**stored);

  auto generator = route_access(ai, kGeneratorRoute);
  if (!generator) co_return unexpected(std::move(generator).error());

  auto input = locked(database, [&](db::Connection& connection) -> Expected<DoodleInput, AiError> {
    const std::optional<Course> course = db::get_course(connection, course_id);
    if (!course) return unexpected(new_ai_error("not_found", kNoSuchCourse));
    const CourseModel model = course_overview(connection, course_id);
    return DoodleInput{course_label(model, course->name), doodle_topics(model)};
  });
  if (!input) co_return unexpected(std::move(input).error());

  Json library_json = Json::array();
  for (const DoodleEntry& entry : library) library_json.push_back(doodle_entry_value(entry));
  Json params{{"generator", std::move(generator).value()},
              {"input", Json{{"course", input->course}, {"topics", input->topics}, {"library", library_json}}}};
  auto call = model_call(database, ai, std::string(kGeneratorRoute), std::string(kDoodlesPurpose), "pickDoodles",
                         std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());

  const Json& result = *reply;
  auto outcome = locked(database, [&](db::Connection& connection) -> Expected<std::vector<std::string>, AiError> {
    // Comes before the check of the ids, so the calls of a refused reply are recorded as well.
    db::record_model_calls(connection, kGeneratorRoute, kDoodlesPurpose, reply_calls(result));
    // Only a well-formed choice from the library is kept, so a bad reply can be picked again.
    auto ids = known_ids(result, library);
    if (!ids) return unexpected(new_ai_error("invalid_output", kDoodlesDidNotFit));
    // Must come before the return, which moves the ids away.
    store_doodle_ids(connection, course_id, *ids);
    return std::move(*ids);
  });
  co_return outcome;
}

}  // namespace ardel::course
