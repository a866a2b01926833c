#pragma once
// Small checks shared by the methods' answer checks.

#include <optional>
#include <string>

#include "core/request.hpp"

namespace ardel::core {

//! `notes` of an answer: absent or null becomes the empty list; else a list of texts.
inline std::optional<std::string> notes_fault(Json& answer) {
  if (!answer.is_object()) return "the answer must be an object";
  Json& notes = answer["notes"];
  if (notes.is_null()) notes = Json::array();
  if (!notes.is_array()) return "`notes` must be a list of texts";
  for (const Json& note : notes)
    if (!note.is_string()) return "`notes` must be a list of texts";
  return std::nullopt;
}

//! A list of texts under `key` (absent: the empty list).
inline std::optional<std::string> text_list_fault(Json& object, const char* key) {
  Json& list = object[key];
  if (list.is_null()) list = Json::array();
  if (!list.is_array()) return "`" + std::string(key) + "` must be a list of texts";
  for (const Json& entry : list)
    if (!entry.is_string()) return "`" + std::string(key) + "` must be a list of texts";
  return std::nullopt;
}

}  // namespace ardel::core
