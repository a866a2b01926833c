/*
 * Puts one task to a model and returns a JSON answer that has passed the task's check, if it has
 * one. ask_model opens a Conversation, whose message list grows with each exchange, and
 * fitting_answer allows one more try with the fault as feedback. When a judge route is given, a
 * separate conversation reviews the draft, and its findings go back into the first one for a
 * revision. next() has to run before reply_with(), because the reply answers the tool call that
 * next() recorded.
 */
#include <algorithm>
#include <cstdio>

#include "core/provider.hpp"
#include "core/resources.hpp"
#include "core/structured.hpp"

namespace ardel::core {
namespace {

// The tool's definition, the forced choice and the search in tool_call share this name. reply_with
// spells it out in its text, so a change here needs one there.
constexpr std::string_view kToolName = "answer";

std::string system_prompt(std::string_view task) {
  std::string text(resource_text("prompts/common.md"));
  text += "\n\n";
  text += resource_text("prompts/" + std::string(task) + ".md");
  return text;
}

Json answer_tool(const Task& task) {
  // A schema narrowed by the request wins over the task's own. It only tells the model what to
  // send; next() accepts or refuses by the task's check.
  return {{"name", kToolName},
          {"description", "Give your whole answer, once."},
          {"input_schema", task.schema.is_null() ? task_schema(task.name) : task.schema}};
}

// The answer tool's call in the model's content, if it made one.
const Json* tool_call(const Json& content) {
  // The first matching block wins. The pointer leads into `content` and is valid only as long as
  // that value is.
  for (const Json& block : content)
    if (member(block, "type") == "tool_use" && member(block, "name") == kToolName) return &block;
  return nullptr;
}

// A conversation about one task with one model route.
class Conversation {
 public:
  Conversation(RequestContext& context, const RouteAccess& access, const Task& task)
      : context_(context), access_(access), task_(task) {
    Json content = Json::array();
    for (const Json& attachment : task.attachments) content.push_back(attachment);
    content.push_back({{"type", "text"}, {"text", "Material:\n" + to_json_text(task.material)}});
    messages_.push_back({{"role", "user"}, {"content", std::move(content)}});
  }

  // The next answer: the answer itself, or its fault (kind invalid_output), or the call's error.
  Expected<Json, AiError> next() {
    // A failed call returns before anything is recorded, with its error passed on unchanged.
    auto reply = call_model(context_, access_, body());
    if (!reply) return unexpected(std::move(reply.error()));
    // The filler text keeps the recorded assistant turn from being empty. It holds no tool call,
    // so the attempt still ends as `invalid_output`.
    Json content =
        reply->content.empty() ? Json::array({{{"type", "text"}, {"text", "(no answer)"}}}) : reply->content;
    // `content` is copied here, not moved, because `call` below points into it.
    messages_.push_back({{"role", "assistant"}, {"content", content}});
    const Json* call = tool_call(content);
    // The id is kept even if the answer is then refused, since the correction must name the call
    // it answers. Without a call it is null.
    last_call_id_ = call != nullptr ? member(*call, "id") : Json();
    // This comes before the test for a missing call, because a cut-off reply may hold no call or
    // an incomplete one, and the model should hear that length was the cause.
    if (reply->stop_reason == "max_tokens")
      return unexpected(
          new_ai_error("invalid_output", "the answer was cut off at the output limit; give a shorter one"));
    if (call == nullptr) return unexpected(new_ai_error("invalid_output", "the answer tool was not called"));
    // The check works on a copy: what it tidies reaches the caller, while the history keeps the
    // answer as the model gave it.
    Json answer = member(*call, "input");
    if (task_.check) {
      if (auto fault = task_.check(answer))
        return unexpected(new_ai_error_owned("invalid_output", std::move(*fault)));
    }
    return answer;
  }

  // Tells the model what was wrong with its last answer.
  void reply_with(const std::string& text) {
    Json content;
    // A tool call has to be followed by a result with its id, so the text travels as a failed
    // result. With no call to answer, it goes as plain text that asks for the tool.
    if (last_call_id_.is_string())
      content = Json::array(
          {{{"type", "tool_result"}, {"tool_use_id", last_call_id_}, {"is_error", true}, {"content", text}}});
    else
      content = Json::array({{{"type", "text"}, {"text", text + " Call the tool \"answer\" with your answer."}}});
    messages_.push_back({{"role", "user"}, {"content", std::move(content)}});
  }

 private:
  // Each call sends the whole history again, under the same system prompt and tool.
  Json body() const {
    const OutputBudget budget = budget_for_effort(access_.effort);
    Json body = {{"model", access_.model},
                 {"max_tokens", budget.max_tokens},
                 {"system", Json::array({{{"type", "text"},
                                          {"text", system_prompt(task_.name)},
                                          {"cache_control", {{"type", "ephemeral"}}}}})},
                 {"tools", Json::array({answer_tool(task_)})},
                 {"messages", messages_}};
    if (budget.thinking_tokens > 0) {
      // Extended thinking allows no forced tool; the prompt asks for the tool instead.
      body["thinking"] = {{"type", "enabled"}, {"budget_tokens", budget.thinking_tokens}};
      // The model may now reply without the tool; next() reports that as a fault, and the
      // correction asks for the call.
      body["tool_choice"] = {{"type", "auto"}};
    } else {
      body["tool_choice"] = {{"type", "tool"}, {"name", kToolName}};
    }
    return body;
  }

  // These three are references, so the caller's objects must outlive the conversation.
  RequestContext& context_;
  const RouteAccess& access_;
  const Task& task_;
  Json messages_ = Json::array();
  Json last_call_id_;
};

// An answer that fits, after at most one correction.
Expected<Json, AiError> fitting_answer(Conversation& conversation) {
  auto answer = conversation.next();
  // Only an answer that does not fit is worth a second try; other errors go straight back.
  if (answer || answer.error().kind != "invalid_output") return answer;
  conversation.reply_with("This answer does not fit: " + answer.error().message + ". Answer again, corrected.");
  answer = conversation.next();
  if (answer || answer.error().kind != "invalid_output") return answer;
  return unexpected(new_ai_error_owned("invalid_output", "The model's answer didn't fit what Ardel expected (" +
                                                             answer.error().message + "). Try again."));
}

// The judge's problems with a draft; none when it finds none or cannot say.
std::vector<std::string> judge_problems(RequestContext& context, const RouteAccess& judge, const Task& task,
                                        const Json& draft) {
  Task review;
  review.name = "judge";
  review.material = {{"task", task.name},
                     {"brief", resource_text("prompts/" + task.name + ".md")},
                     {"material", task.material},
                     {"draft", draft}};
  review.check = [](Json& verdict) -> std::optional<std::string> {
    if (!member(verdict, "ok").is_boolean()) return "`ok` must be true or false";
    const Json& problems = member(verdict, "problems");
    if (!problems.is_null() && !problems.is_array()) return "`problems` must be a list of texts";
    // The entries are proved to be texts here because get<std::string>() further down throws on
    // anything else.
    for (const Json& problem : problems.is_array() ? problems : Json::array())
      if (!problem.is_string()) return "`problems` must be a list of texts";
    return std::nullopt;
  };
  // The judge has its own conversation, so its turns never mix with those of the draft.
  Conversation conversation(context, judge, review);
  auto verdict = fitting_answer(conversation);
  if (!verdict) {
    std::fprintf(stderr, "ardel-core: the judge of %s gave no verdict: %s\n", task.name.c_str(),
                 verdict.error().message.c_str());
    // ask_model reads an empty list as approval, so a judge that fails lets the draft stand.
    return {};
  }
  std::vector<std::string> problems;
  // A true `ok` outweighs any problems listed beside it.
  if (member(*verdict, "ok") == true) return problems;
  for (const Json& problem : member(*verdict, "problems").is_array() ? (*verdict)["problems"] : Json::array())
    problems.push_back(problem.get<std::string>());
  // Without this entry, a refusal that names no problem would look like approval to ask_model.
  if (problems.empty()) problems.emplace_back("The reviewer found the answer lacking but named no problem.");
  return problems;
}

}  // namespace

Json task_schema(std::string_view task) {
  Json schema = resource_json("schemas/" + std::string(task) + ".json");
  // Anything but an object is replaced by a schema that accepts any object.
  if (!schema.is_object()) schema = {{"type", "object"}};
  return schema;
}

// A missing entry is created on the way, and the reference leads into `object_schema`, so writing
// to it changes that schema.
Json& member_schema(Json& object_schema, const char* key) { return object_schema["properties"][key]; }

void allow_only(Json& value_schema, Json values) {
  Json distinct = Json::array();
  // Enum values should be unique, so repeats are dropped and first places kept: `a, b, a` becomes
  // `a, b`.
  for (Json& value : values)
    if (std::find(distinct.begin(), distinct.end(), value) == distinct.end()) distinct.push_back(std::move(value));
  value_schema["enum"] = std::move(distinct);
}

void allow_entries_only(Json& list_schema, Json values, const char* member) {
  // An enum with no values would be no usable schema, so the list's length is limited to zero
  // instead.
  if (values.empty()) {
    list_schema["maxItems"] = 0;
    return;
  }
  Json& item = list_schema["items"];
  allow_only(member != nullptr ? member_schema(item, member) : item, std::move(values));
}

Expected<Json, AiError> ask_model(RequestContext& context, const RouteAccess& access, const Task& task,
                                  const std::optional<RouteAccess>& judge) {
  Conversation conversation(context, access, task);
  auto draft = fitting_answer(conversation);
  if (!draft || !judge) return draft;

  const std::vector<std::string> problems = judge_problems(context, *judge, task, *draft);
  if (problems.empty()) return draft;
  std::string findings = "A reviewer found these problems with your answer:";
  for (const std::string& problem : problems) findings += "\n- " + problem;
  findings += "\nAnswer again with a revised answer that fixes them.";
  conversation.reply_with(findings);
  // The revision gets a single attempt through next(), not fitting_answer, so this route is called
  // at most three times: draft, correction and revision.
  auto revision = conversation.next();
  if (!revision) {
    std::fprintf(stderr, "ardel-core: the revision of %s was not used: %s\n", task.name.c_str(),
                 revision.error().message.c_str());
    return draft;
  }
  return revision;
}

}  // namespace ardel::core
