#include "lib/arguments.hpp"

namespace ardel {

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command).append(" missing required key ").append(key);
  return out;
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command)
      .append(" expected a value for key ")
      .append(key)
      .append(" but the IPC call used a bytes payload");
  return out;
}

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

Arguments Arguments::of(const shell::Invocation& call) {
  if (call.raw) return Arguments(Json(), true);
  auto read = read_json_text(call.body);
  if (read) return Arguments(std::move(*read), false);
  Arguments refused(Json(), false);
  // Too deep to read: every argument is refused. Any other body that is not JSON holds no
  // key, like one that is not an object.
  refused.too_deep_ = read.error() == JsonTextFault::TooDeep;
  return refused;
}

const Json* Arguments::find(std::string_view key) const {
  if (!value_.is_object()) return nullptr;
  const auto found = value_.find(key);
  return found == value_.end() ? nullptr : &*found;
}

}  // namespace ardel
