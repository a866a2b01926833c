// Study sessions: the director's next move, the notebook tidy-up and the reflection.
#include "core/checks.hpp"
#include "core/methods.hpp"
#include "core/structured.hpp"

namespace ardel::core {
namespace {

// Null passes as well as a string, so these members are optional to the caller. Any other type
// gives a message that begins with the quoted key.
std::optional<std::string> optional_text_fault(const Json& object, const char* key) {
  const Json& value = member(object, key);
  if (!value.is_null() && !value.is_string()) return "`" + std::string(key) + "` must be a text";
  return std::nullopt;
}

// The ids the contract allows for the blocks of item `item`, as an ECMA-262 pattern.
std::string block_id_pattern(const std::string& item) {
  std::string pattern = "^";
  for (char c : item) {
    // Characters with a meaning in a pattern get a backslash, so the item's id is matched
    // literally: item `a.1` gives `^a\.1-[^-]+$`, which takes `a.1-x` but not `ab1-x`.
    if (std::string_view("\\^$.|?*+()[]{}/").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  // The suffix is one or more characters without a hyphen: for item `q1`, `q1-3` matches, while
  // `q1-` and `q1-3-b` do not.
  return pattern + "-[^-]+$";
}

// The photos of a turn as image content for the model.
std::vector<Json> photo_blocks(const Json& photos) {
  std::vector<Json> blocks;
  for (const Json& photo : photos.is_array() ? photos : Json::array()) {
    // A photo without both texts is skipped and the turn goes on. The test must also come before
    // the reads below, because `[]` on a const object needs the key to exist.
    if (!member(photo, "data").is_string() || !member(photo, "mediaType").is_string()) continue;
    blocks.push_back(
        {{"type", "image"},
         {"source", {{"type", "base64"}, {"media_type", photo["mediaType"]}, {"data", photo["data"]}}}});
  }
  return blocks;
}

}  // namespace

// Routes and item id are settled before the task is built, so a bad request ends without a model
// call.
Expected<Json, AiError> director_step(RequestContext& context, const Json& params) {
  auto director = route_access_of(params, "director", "director");
  if (!director) return unexpected(std::move(director.error()));
  auto judge = optional_route_access_of(params, "judge", "judge");
  if (!judge) return unexpected(std::move(judge.error()));
  const Json& item_id = member(params, "itemId");
  if (!item_id.is_string()) return unexpected(new_ai_error("bad_request", "The request names no board item."));
  Task task;
  task.name = "directorStep";
  task.material = {{"context", member(params, "context")}, {"itemId", item_id}};
  task.attachments = photo_blocks(member(params, "photos"));
  const std::string item = item_id.get<std::string>();
  // The schema is this request's own copy, so narrowing it affects no other request. Once set, it
  // is what answer_tool sends.
  task.schema = task_schema(task.name);
  member_schema(member_schema(task.schema, "blocks")["items"], "id")["pattern"] = block_id_pattern(item);
  task.check = [item](Json& answer) -> std::optional<std::string> {
    if (!answer.is_object()) return "the answer must be an object";
    const Json& move = member(answer, "move");
    if (!move.is_object()) return "`move` must be an object";
    for (const char* key : {"say", "action", "notebook", "concept"})
      if (auto fault = optional_text_fault(move, key)) return "move " + *fault;
    // A missing or null `blocks` becomes an empty list in the answer itself, so the final reply
    // carries that list too.
    if (answer["blocks"].is_null()) answer["blocks"] = Json::array();
    return board_blocks_fault(answer["blocks"], item);
  };
  auto answer = ask_model(context, *director, task, *judge);
  if (!answer) return answer;
  return Json{{"blocks", (*answer)["blocks"]}, {"move", (*answer)["move"]}};
}

Expected<Json, AiError> tidy_notebook(RequestContext& context, const Json& params) {
  auto reflection = route_access_of(params, "reflection", "reflection");
  if (!reflection) return unexpected(std::move(reflection.error()));
  Task task;
  task.name = "tidyNotebook";
  task.material = member(params, "input");
  task.check = [](Json& answer) -> std::optional<std::string> {
    const Json& notebook = member(answer, "notebook");
    // The type test has to come first, since get_ref throws on a value that is not a string. Empty
    // text and text of only spaces, tabs and line breaks are faults as well.
    if (!notebook.is_string() ||
        notebook.get_ref<const std::string&>().find_first_not_of(" \t\r\n") == std::string::npos)
      return "`notebook` must be the rewritten notebook's text";
    return std::nullopt;
  };
  auto answer = ask_model(context, *reflection, task);
  if (!answer) return answer;
  return Json{{"data", {{"notebook", (*answer)["notebook"]}}}};
}

Expected<Json, AiError> reflect(RequestContext& context, const Json& params) {
  auto reflection = route_access_of(params, "reflection", "reflection");
  if (!reflection) return unexpected(std::move(reflection.error()));
  Task task;
  task.name = "reflect";
  task.material = member(params, "input");
  task.check = [](Json& answer) -> std::optional<std::string> {
    if (!answer.is_object()) return "the answer must be an object";
    if (auto fault = text_list_fault(answer, "did")) return fault;
    // Unlike the director's optional texts, these three are required: null is a fault, though an
    // empty string passes.
    for (const char* key : {"nextTime", "notebook", "plan"})
      if (!member(answer, key).is_string()) return "`" + std::string(key) + "` must be a text";
    return std::nullopt;
  };
  auto answer = ask_model(context, *reflection, task);
  if (!answer) return answer;
  // The members are picked one by one, so extra ones the model added do not reach the caller.
  return Json{{"data",
               {{"did", (*answer)["did"]},
                {"nextTime", (*answer)["nextTime"]},
                {"notebook", (*answer)["notebook"]},
                {"plan", (*answer)["plan"]}}}};
}

}  // namespace ardel::core
