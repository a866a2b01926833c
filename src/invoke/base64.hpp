#pragma once
// Standard base64 (with padding) for raw byte bodies and answers.

#include <optional>
#include <string>
#include <string_view>

namespace ardel::invoke {

std::string base64_encode(std::string_view bytes);
//! None when `text` is not base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace ardel::invoke
