#pragma once
// Asking a model for one structured answer: the task's prompt (cached) and its answer tool
// with a JSON schema, every answer checked, an answer that does not fit asked again once
// with the fault, and an optional judge whose findings get one revision.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/request.hpp"

namespace ardel::core {

//! Checks an answer (and may tidy it in place); the fault when it does not fit.
using AnswerCheck = std::function<std::optional<std::string>(Json& answer)>;

struct Task {
  std::string name;               // prompts/<name>.md and schemas/<name>.json
  Json material;                  // sent as JSON text
  std::vector<Json> attachments;  // content blocks sent before the material (images)
  AnswerCheck check;
  //! The answer's schema when the request narrows it (see allow_only); null: the task's own.
  Json schema;
};

//! The answer schema of a task, as config/core/schemas holds it.
Json task_schema(std::string_view task);
//! The schema of the member `key` within an object's schema.
Json& member_schema(Json& object_schema, const char* key);
//! Narrows a value's schema to these values, so the model is told what the check accepts.
void allow_only(Json& value_schema, Json values);
//! Narrows a list's schema to entries (or, naming a `member`, entries whose member) among
//! these values; with no values, to the empty list.
void allow_entries_only(Json& list_schema, Json values, const char* member = nullptr);

//! Asks for the task's answer; `invalid_output` after a second answer that does not fit.
//! With a judge, the judge reads the answer and one revision is asked for when it finds
//! a fault; a revision that does not fit, or a judge that fails, leaves the first answer.
Expected<Json, AiError> ask_model(RequestContext& context, const RouteAccess& access, const Task& task,
                                  const std::optional<RouteAccess>& judge = std::nullopt);

}  // namespace ardel::core
