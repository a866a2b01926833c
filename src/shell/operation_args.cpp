/*
 * Turns the JSON body of a call into typed arguments and formats its answers. The constructor
 * parses once, and the readers then look keys up in the stored object. A reader that finds a
 * problem answers the call itself through refuse and returns nullopt, so the caller must return
 * without answering again. Error texts travel as JSON strings.
 */
#include "shell/operation_args.hpp"

#include "records/json_text.hpp"

namespace ardel::shell {
namespace {

// value() returns a reference, so an absent key needs a null that outlives the call.
const nlohmann::json kNull;

std::string missing(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string wrong_type(std::string_view expected, const nlohmann::json& got) {
  return "invalid type: " + std::string(got.type_name()) + ", expected " + std::string(expected);
}

}  // namespace

OperationArgs::OperationArgs(Invocation& call) : call_(call) {
  if (call.raw) return;
  auto read = read_json_text(call.body);
  // Kept apart because body_ stays null here too, and the readers would otherwise report a missing
  // key. A raw, malformed or non-object body does read that way: with the body [1], text("url")
  // says url is missing.
  too_deep_ = !read && read.error() == JsonTextFault::TooDeep;
  if (read && read->is_object()) body_ = std::move(*read);
}

const nlohmann::json* OperationArgs::find(std::string_view key) const {
  if (!body_.is_object()) return nullptr;
  const auto found = body_.find(key);
  return found == body_.end() ? nullptr : &*found;
}

const nlohmann::json& OperationArgs::value(std::string_view key) const {
  const auto* found = find(key);
  return found ? *found : kNull;
}

bool OperationArgs::refused_too_deep(std::string_view key) {
  if (too_deep_) refuse(key, too_deep_reason());
  return too_deep_;
}

void OperationArgs::refuse(std::string_view key, std::string_view reason) {
  answer_error_text(call_, "invalid args `" + std::string(key) + "` for command `" + call_.command +
                               "`: " + std::string(reason));
}

std::optional<std::string> OperationArgs::text(std::string_view key) {
  if (refused_too_deep(key)) return std::nullopt;
  const auto* found = find(key);
  if (found == nullptr) {
    refuse(key, missing(call_.command, key));
    return std::nullopt;
  }
  // An explicit null is refused here as a wrong type, unlike in flag and optional_text.
  if (!found->is_string()) {
    refuse(key, wrong_type("a string", *found));
    return std::nullopt;
  }
  return found->get<std::string>();
}

std::optional<bool> OperationArgs::flag(std::string_view key, bool fallback) {
  if (refused_too_deep(key)) return std::nullopt;
  const auto* found = find(key);
  if (found == nullptr || found->is_null()) return fallback;
  if (!found->is_boolean()) {
    refuse(key, wrong_type("a boolean", *found));
    return std::nullopt;
  }
  return found->get<bool>();
}

std::optional<std::optional<std::string>> OperationArgs::optional_text(std::string_view key) {
  if (refused_too_deep(key)) return std::nullopt;
  const auto* found = find(key);
  if (found == nullptr || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) {
    refuse(key, wrong_type("a string", *found));
    return std::nullopt;
  }
  return std::optional<std::string>(found->get<std::string>());
}

std::optional<std::vector<std::string>> OperationArgs::texts(std::string_view key) {
  if (refused_too_deep(key)) return std::nullopt;
  const auto* found = find(key);
  if (found == nullptr) {
    refuse(key, missing(call_.command, key));
    return std::nullopt;
  }
  std::vector<std::string> out;
  const bool listed = found->is_array();
  // A value that is not an array is replaced by an empty one, so the loop does not walk an
  // object's members. It stops at the first item that is not a string, and the size check below
  // then notices: ["a", 1, "b"] leaves 1 of 3 and is refused, while [] passes as an empty list.
  for (const auto& item : listed ? *found : nlohmann::json::array()) {
    if (!item.is_string()) break;
    out.push_back(item.get<std::string>());
  }
  if (!listed || out.size() != found->size()) {
    refuse(key, wrong_type("a sequence of strings", *found));
    return std::nullopt;
  }
  return out;
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void answer_value(Invocation& call, const nlohmann::json& value) {
  call.responder.respond(Answer::json(json_text(value)));
}

void answer_error_text(Invocation& call, std::string_view text) {
  call.responder.respond(Answer::error(json_text(std::string(text))));
}

}  // namespace ardel::shell
