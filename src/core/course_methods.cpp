// Board doodles and lessons.
#include <set>

#include "core/checks.hpp"
#include "core/methods.hpp"
#include "core/structured.hpp"

namespace ardel::core {

// The library's ids bound the answer twice: they become the entries the schema allows for `ids`,
// and the check tests each returned id against the same set. A library that is missing or not an
// array counts as empty, and then any id in the answer is a fault.
Expected<Json, AiError> pick_doodles(RequestContext& context, const Json& params) {
  auto generator = route_access_of(params, "generator", "generator");
  if (!generator) return unexpected(std::move(generator.error()));
  Task task;
  task.name = "pickDoodles";
  task.material = member(params, "input");
  std::set<std::string> library;
  for (const Json& entry : member(task.material, "library").is_array() ? task.material["library"] : Json::array())
    if (member(entry, "id").is_string()) library.insert(entry["id"].get<std::string>());
  task.schema = task_schema(task.name);
  allow_entries_only(member_schema(task.schema, "ids"), Json(library));
  // The loop reads each id as a string, which throws for any other type, so the list check has to
  // come first.
  task.check = [library](Json& answer) -> std::optional<std::string> {
    if (!answer.is_object()) return "the answer must be an object";
    if (auto fault = text_list_fault(answer, "ids")) return fault;
    for (const Json& id : answer["ids"])
      if (!library.contains(id.get<std::string>()))
        return "`ids` must name doodles of the library; " + id.get<std::string>() + " is not one";
    return std::nullopt;
  };
  auto answer = ask_model(context, *generator, task);
  if (!answer) return answer;
  return Json{{"data", {{"ids", (*answer)["ids"]}}}};
}

Expected<Json, AiError> generate_lesson(RequestContext& context, const Json& params) {
  auto generator = route_access_of(params, "generator", "generator");
  if (!generator) return unexpected(std::move(generator.error()));
  auto judge = optional_route_access_of(params, "judge", "judge");
  if (!judge) return unexpected(std::move(judge.error()));
  Task task;
  task.name = "generateLesson";
  task.material = member(params, "request");
  const Json lesson_id = member(task.material, "id");
  // The check also edits the answer: when the request's id is a string, it replaces whatever id
  // the model wrote, so a request for "l7" gives a lesson with id "l7". This comes before the
  // document check, which therefore judges the lesson as it will be returned.
  task.check = [lesson_id](Json& answer) -> std::optional<std::string> {
    if (auto fault = notes_fault(answer)) return fault;
    Json& lesson = answer["lesson"];
    // The program stores the lesson under the id it chose.
    if (lesson.is_object() && lesson_id.is_string()) lesson["id"] = lesson_id;
    return lesson_document_fault(lesson);
  };
  auto answer = ask_model(context, *generator, task, *judge);
  if (!answer) return answer;
  return Json{{"lesson", (*answer)["lesson"]}, {"notes", (*answer)["notes"]}};
}

}  // namespace ardel::core
