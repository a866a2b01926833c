// Setup questions, planning and work review.
#include <set>

#include "core/checks.hpp"
#include "core/methods.hpp"
#include "core/structured.hpp"

namespace ardel::core {

// Asks the planner for setup questions. The check can change the answer it is given, which is how
// a missing `known` becomes an empty list.
Expected<Json, AiError> setup_questions(RequestContext& context, const Json& params) {
  auto planner = route_access_of(params, "planner", "director");
  if (!planner) return unexpected(std::move(planner.error()));
  Task task;
  task.name = "setupQuestions";
  task.material = member(params, "input");
  task.check = [](Json& answer) -> std::optional<std::string> {
    if (!answer.is_object()) return "the answer must be an object";
    auto questions = decode_json<std::vector<Question>>(member(answer, "questions"));
    if (!questions) return "`questions`: " + questions.error();
    std::set<std::string> ids;
    // insert reports false for an id already seen, so q1, q1 fails at the second one.
    for (const Question& question : *questions)
      if (question.id.empty() || !ids.insert(question.id).second)
        return "every question needs its own non-empty `id`";
    // Comes last and fills in `known`, so an answer without it passes.
    return text_list_fault(answer, "known");
  };
  auto answer = ask_model(context, *planner, task);
  if (!answer) return answer;
  return Json{{"data", {{"known", (*answer)["known"]}, {"questions", (*answer)["questions"]}}}};
}

Expected<Json, AiError> plan_assignment(RequestContext& context, const Json& params) {
  auto planner = route_access_of(params, "planner", "director");
  if (!planner) return unexpected(std::move(planner.error()));
  // A request without a judge gives an empty optional here, which goes on to ask_model; only a
  // judge that is present but unusable stops the call.
  auto judge = optional_route_access_of(params, "judge", "judge");
  if (!judge) return unexpected(std::move(judge.error()));
  Task task;
  task.name = "planAssignment";
  task.material = member(params, "input");
  task.check = [](Json& answer) -> std::optional<std::string> {
    if (!answer.is_object()) return "the answer must be an object";
    auto milestones = new_milestones_from_json(member(answer, "milestones"));
    if (!milestones) return "`milestones`: " + milestones.error();
    if (milestones->empty()) return "`milestones` must not be empty";
    // A title of blanks alone, such as two spaces, is refused like an empty one.
    for (const NewMilestone& milestone : *milestones)
      if (milestone.title.find_first_not_of(" \t\r\n") == std::string::npos)
        return "every milestone needs a `title`";
    if (!member(answer, "scope").is_object()) return "`scope` must be an object";
    return std::nullopt;
  };
  auto answer = ask_model(context, *planner, task, *judge);
  if (!answer) return answer;
  return Json{{"plan", {{"milestones", (*answer)["milestones"]}, {"scope", (*answer)["scope"]}}}};
}

// The open notes in the input decide which numbers the answer may use, and that limit goes into
// both the schema and the check.
Expected<Json, AiError> review_work(RequestContext& context, const Json& params) {
  auto reviewer = route_access_of(params, "reviewer", "generator");
  if (!reviewer) return unexpected(std::move(reviewer.error()));
  auto judge = optional_route_access_of(params, "judge", "judge");
  if (!judge) return unexpected(std::move(judge.error()));
  Task task;
  task.name = "reviewWork";
  task.material = member(params, "input");
  // Counted before the check is made, since the lambda keeps its own copy; a missing or non-list
  // `openNotes` counts as 0.
  const std::size_t open_notes =
      member(task.material, "openNotes").is_array() ? task.material["openNotes"].size() : 0;
  Json note_numbers = Json::array();
  // Three open notes give 1, 2, 3: the numbering starts at 1, as the check below expects.
  for (std::size_t n = 1; n <= open_notes; ++n) note_numbers.push_back(n);
  task.schema = task_schema(task.name);
  allow_entries_only(member_schema(task.schema, "stillOpen"), std::move(note_numbers), "n");
  task.check = [open_notes](Json& answer) -> std::optional<std::string> {
    if (!answer.is_object()) return "the answer must be an object";
    // operator[] adds a null under a missing key, and the reference lets the next line turn it
    // into an empty list in the answer itself.
    Json& notes = answer["notes"];
    if (notes.is_null()) notes = Json::array();
    if (!notes.is_array()) return "`notes` must be a list";
    for (const Json& note : notes) {
      if (!member(note, "file").is_string() || !member(note, "text").is_string())
        return "every note needs a `file` and a `text`";
      // The type test runs first, so the key is known to exist when `note["line"]` reads it.
      if (!member(note, "line").is_number_integer() || note["line"].get<std::int64_t>() < 1)
        return "every note needs a `line` of 1 or more";
      if (member(note, "kind") != "fix" && member(note, "kind") != "good")
        return "a note's `kind` is \"fix\" or \"good\"";
    }
    Json& still_open = answer["stillOpen"];
    if (still_open.is_null()) still_open = Json::array();
    if (!still_open.is_array()) return "`stillOpen` must be a list";
    for (const Json& entry : still_open) {
      const Json& n = member(entry, "n");
      // With 3 open notes, 1 to 3 pass; 0, 4, -1 and 2.0 are refused. With none open every entry
      // fails, so only an empty list passes.
      if (!n.is_number_unsigned() || n.get<std::uint64_t>() < 1 || n.get<std::uint64_t>() > open_notes)
        return "every `stillOpen` entry needs an `n` naming one of the open notes (1 to " +
               std::to_string(open_notes) + ")";
    }
    // A missing `evidence` or `status` yields null, which equals none of the three words.
    const Json& status = member(member(answer, "evidence"), "status");
    if (status != "met" && status != "partly" && status != "not_yet")
      return "`evidence.status` must be \"met\", \"partly\" or \"not_yet\"";
    return std::nullopt;
  };
  auto answer = ask_model(context, *reviewer, task, *judge);
  if (!answer) return answer;
  return Json{{"review",
               {{"evidence", (*answer)["evidence"]},
                {"notes", (*answer)["notes"]},
                {"stillOpen", (*answer)["stillOpen"]}}}};
}

}  // namespace ardel::core
