#include "invoke/input_line.hpp"

#include "invoke/base64.hpp"
#include "records/records.hpp"

namespace ardel::invoke {

Expected<InputCall, std::string> read_input_line(std::string_view line) {
  const Json value = Json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return unexpected(std::string("input line is not a JSON object"));
  const auto command = value.find("cmd");
  if (command == value.end() || !command->is_string())
    return unexpected(std::string("input line has no \"cmd\" text"));

  InputCall call{command->get<std::string>(), "{}", false};
  const auto bytes = value.find("bytes");
  if (bytes != value.end()) {
    auto decoded = bytes->is_string() ? base64_decode(bytes->get_ref<const std::string&>()) : std::nullopt;
    if (!decoded) return unexpected(std::string("input line's \"bytes\" is not base64 text"));
    call.body = std::move(*decoded);
    call.raw = true;
    return call;
  }
  const auto arguments = value.find("args");
  if (arguments != value.end()) call.body = to_json_text(*arguments);
  return call;
}

}  // namespace ardel::invoke
