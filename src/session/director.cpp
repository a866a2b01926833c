// One director step: the session context goes to the AI component's director, and its move
// becomes a board item with flashcards, maybe a completed milestone and a notebook line.

#include <algorithm>

#include "course/locked.hpp"
#include "session/session.hpp"

namespace ardel::session {
namespace {

constexpr std::string_view kDirectorRoute = "director";
constexpr std::string_view kSessionPurpose = "session";
constexpr std::string_view kUndrawableAnswer =
    "The ardel's answer came back in a form the board can't show. Try again.";

// A reply the board can draw: an object whose move, when given, is an object, and whose
// blocks, when given, are a list of objects.
bool drawable_reply(const Json& result) {
  if (!result.is_object()) return false;
  const Json& move = course::reply_member(result, "move");
  if (!move.is_null() && !move.is_object()) return false;
  const Json& blocks = course::reply_member(result, "blocks");
  if (blocks.is_null()) return true;
  return blocks.is_array() &&
         std::all_of(blocks.begin(), blocks.end(), [](const Json& block) { return block.is_object(); });
}

struct FirstSection {
  OpeningContext opening;
  ItemSlot slot;
};

}  // namespace

asio::awaitable<Expected<std::optional<Json>, AiError>> run_director_step(db::Database& database, AiProcess& ai,
                                                                          std::int64_t session_id,
                                                                          std::optional<std::string> request,
                                                                          bool typed, std::vector<Photo> photos,
                                                                          std::vector<WorkFileSummary> summaries) {
  auto first = course::locked(database, [&](db::Connection& connection) -> Expected<FirstSection, AiError> {
    auto opening = session_opening_context(connection, session_id, request, summaries);
    if (!opening) return unexpected(std::move(opening).error());
    opening->context["typed"] = typed && request.has_value();
    return FirstSection{std::move(*opening), board_item_count(connection, session_id)};
  });
  if (!first) co_return unexpected(std::move(first).error());

  auto director = route_access(ai, kDirectorRoute);
  if (!director) co_return unexpected(std::move(director).error());
  auto generator = route_access(ai, "generator");
  if (!generator) co_return unexpected(std::move(generator).error());
  Json judge = nullptr;
  if (first->opening.has_questions) {
    auto access = route_access(ai, "judge");
    if (!access) co_return unexpected(std::move(access).error());
    judge = std::move(access).value();
  }

  Json photo_list = Json::array();
  for (const Photo& photo : photos) photo_list.push_back({{"data", photo.data}, {"mediaType", photo.media_type}});
  Json params{{"context", first->opening.context},
              {"director", std::move(director).value()},
              {"generator", std::move(generator).value()},
              {"itemId", first->slot.key},
              {"judge", std::move(judge)},
              {"photos", std::move(photo_list)}};
  auto call = course::model_call(database, ai, std::string(kDirectorRoute), std::string(kSessionPurpose),
                                 "directorStep", std::move(params));
  auto reply = co_await std::move(call);
  if (!reply) co_return unexpected(std::move(reply).error());

  const Json& result = *reply;
  // A reply of another shape would be an answer with nothing to show: its calls are
  // recorded, nothing of it is stored, and the turn fails.
  if (!drawable_reply(result)) {
    co_return course::locked(database, [&](db::Connection& connection) -> Expected<std::optional<Json>, AiError> {
      db::record_model_calls(connection, kDirectorRoute, kSessionPurpose, course::reply_calls(result));
      return unexpected(new_ai_error("invalid_output", kUndrawableAnswer));
    });
  }
  const auto apply = [&](db::Connection& connection) -> Expected<std::optional<Json>, AiError> {
    db::record_model_calls(connection, kDirectorRoute, kSessionPurpose, course::reply_calls(result));
    // A missing move keeps nothing of the director's but the board's link.
    const Json& given = course::reply_member(result, "move");
    Json move = given.is_object() ? given : Json::object();
    // The board links the item to the session's milestone, whatever the director wrote;
    // a completion exists only when this step completed the milestone.
    move["milestoneId"] = first->opening.milestone_id ? Json(*first->opening.milestone_id) : Json(nullptr);
    move.erase("doneTitle");
    move.erase("nextTitle");
    if (move.value("action", Json()) == "milestone_done")
      complete_milestone(connection, session_id, first->opening.course_id, move);
    const Json& say = course::reply_member(move, "say");
    insert_board_item(connection, session_id, first->opening.course_id, first->slot,
                      say.is_string() ? std::optional<std::string>(say.get<std::string>()) : std::nullopt,
                      course::reply_member(result, "blocks"), move);
    const Json& note = course::reply_member(move, "notebook");
    if (note.is_string() && !is_blank(note.get_ref<const std::string&>()))
      append_to_notebook(connection, first->opening.course_id, note.get_ref<const std::string&>());
    if (move.contains("doneTitle") && move["doneTitle"].is_string()) return std::optional<Json>(move);
    return std::optional<Json>();
  };
  auto applied = course::locked(database, apply);
  co_return applied;
}

}  // namespace ardel::session
