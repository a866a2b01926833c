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

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

Arguments Arguments::of(const shell::Invocation& call) {
  if (call.raw) return Arguments(Json(), true);
  // A body that is not JSON holds no key, like any other body that is not an object.
  Json value = Json::parse(call.body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) value = Json();
  return Arguments(std::move(value), false);
}

const Json* Arguments::find(std::string_view key) const {
  if (!value_.is_object()) return nullptr;
  const auto found = value_.find(key);
  return found == value_.end() ? nullptr : &*found;
}

}  // namespace ardel
