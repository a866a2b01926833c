#pragma once
// Reading the JSON arguments of a shell operation and answering it, with the bridge's
// texts for a missing or ill-typed argument.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/bridge.hpp"

namespace ardel::shell {

// The arguments of one call of a shell operation. A body that is not a JSON object holds
// no key; one nesting deeper than the JSON readers allow has every argument refused. Each reader answers the call
// with the bridge's text and gives none when the argument is missing or of the wrong type; the caller then stops.
class OperationArgs {
 public:
  explicit OperationArgs(Invocation& call);

  std::optional<std::string> text(std::string_view key);
  // Absent or null reads as `fallback`.
  std::optional<bool> flag(std::string_view key, bool fallback);
  // Absent or null reads as an empty optional inside the result.
  std::optional<std::optional<std::string>> optional_text(std::string_view key);
  std::optional<std::vector<std::string>> texts(std::string_view key);
  // The whole body: an object, or null.
  const nlohmann::json& body() const { return body_; }
  // The raw value; null when absent.
  const nlohmann::json& value(std::string_view key) const;

  // Answers "invalid args `key` for command `name`: reason".
  void refuse(std::string_view key, std::string_view reason);
  // When the body nests too deep to read, refuses `key` and gives true.
  bool refused_too_deep(std::string_view key);

 private:
  const nlohmann::json* find(std::string_view key) const;
  Invocation& call_;
  nlohmann::json body_;
  bool too_deep_ = false;
};

// JSON text of a value; invalid UTF-8 is replaced rather than thrown on.
std::string json_text(const nlohmann::json& value);

void answer_value(Invocation& call, const nlohmann::json& value);
void answer_error_text(Invocation& call, std::string_view text);

}  // namespace ardel::shell
