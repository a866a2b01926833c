#include "records/records.hpp"

namespace ardel {

AiError new_ai_error(std::string_view kind, std::string_view message) {
  return AiError{std::string(kind), std::string(message), {}};
}

AiError new_ai_error_owned(std::string_view kind, std::string message) {
  return AiError{std::string(kind), std::move(message), {}};
}

std::string ai_error_to_ipc(AiError error) {
  OrderedJson object = OrderedJson::object();
  object["kind"] = std::move(error.kind);
  object["message"] = std::move(error.message);
  return to_json_text(object);
}

std::string text_error_to_ipc(std::string text) { return to_json_text(Json(std::move(text))); }

}  // namespace ardel
