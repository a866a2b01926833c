#pragma once
// Pieces of the compact writer's text, for records written without building a JSON value.

#include <cstdint>
#include <string>
#include <string_view>

namespace ardel::records {

//! Appends `text` as a JSON string, as `to_json_text` writes it.
void append_json_string(std::string& out, std::string_view text);

//! Appends `value` as a JSON number, as `to_json_text` writes it.
void append_json_integer(std::string& out, std::int64_t value);

}  // namespace ardel::records
