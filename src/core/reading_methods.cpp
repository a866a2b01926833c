// Reading a syllabus and an assignment's files into the course model's records.
#include "core/checks.hpp"
#include "core/methods.hpp"
#include "core/structured.hpp"

namespace ardel::core {

// The reader's access is settled first, so a request without it fails before a model is asked.
Expected<Json, AiError> read_syllabus(RequestContext& context, const Json& params) {
  auto reader = route_access_of(params, "reader", "reader");
  if (!reader) return unexpected(std::move(reader.error()));
  Task task;
  task.name = "readSyllabus";
  task.material = {{"courseName", member(params, "courseName")},
                   {"today", member(params, "today")},
                   {"text", member(params, "text")}};
  // Gives the first fault found, or none. The course is decoded only as a test; the reply below
  // carries the answer's own JSON.
  task.check = [](Json& answer) -> std::optional<std::string> {
    if (auto fault = notes_fault(answer)) return fault;
    auto decoded = read_course_from_json(member(answer, "data"));
    if (!decoded) return "`data`: " + decoded.error();
    return std::nullopt;
  };
  auto answer = ask_model(context, *reader, task);
  if (!answer) return answer;
  return Json{{"data", (*answer)["data"]}, {"notes", (*answer)["notes"]}};
}

Expected<Json, AiError> read_assignment(RequestContext& context, const Json& params) {
  auto reader = route_access_of(params, "reader", "reader");
  if (!reader) return unexpected(std::move(reader.error()));
  Task task;
  task.name = "readAssignment";
  task.material = {{"assessments", member(params, "assessments")},
                   {"concepts", member(params, "concepts")},
                   {"files", member(params, "files")},
                   {"folder", member(params, "folder")},
                   {"today", member(params, "today")}};
  // params is const, and [] on a const object requires the key to exist; the is_array() test
  // ensures that. Anything but an array counts as no assessments.
  const Json assessments = member(params, "assessments").is_array() ? params["assessments"] : Json::array();
  Json matches = Json::array();
  for (const Json& title : assessments)
    if (title.is_string()) matches.push_back(title);
  // Null stands for no match and is allowed even when no titles were given: ["Essay 1", 7] becomes
  // ["Essay 1", null].
  matches.push_back(nullptr);
  task.schema = task_schema(task.name);
  allow_only(member_schema(member_schema(task.schema, "data"), "matches"), std::move(matches));
  // The list is captured by value, so the check holds its own copy. The comparison is exact:
  // "essay 1" does not match "Essay 1".
  task.check = [assessments](Json& answer) -> std::optional<std::string> {
    if (auto fault = notes_fault(answer)) return fault;
    auto decoded = read_assignment_from_json(member(answer, "data"));
    if (!decoded) return "`data`: " + decoded.error();
    if (decoded->matches &&
        std::find(assessments.begin(), assessments.end(), Json(*decoded->matches)) == assessments.end())
      return "`data.matches` must be one of the assessment titles given, or null";
    return std::nullopt;
  };
  auto answer = ask_model(context, *reader, task);
  if (!answer) return answer;
  return Json{{"data", (*answer)["data"]}, {"notes", (*answer)["notes"]}};
}

}  // namespace ardel::core
