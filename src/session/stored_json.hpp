#pragma once
// Stored JSON texts that can be passed through as they are.

#include <cstddef>
#include <string_view>

namespace ardel::session {

//! The top-level members of a JSON object text that the board view reads, as their texts;
//! empty when the object lacks the member.
struct MoveMembers {
  std::string_view action;
  std::string_view check;
  std::string_view done_title;
  std::string_view handoff;
  std::string_view next_title;
  std::string_view photos;
  std::string_view reply;
  std::string_view text;
  std::string_view try_question;
  std::string_view work_in_editor;
};

//! Whether `text` is exactly what `to_json_text` writes for the value it reads as: no white
//! space, object keys in ascending byte order without repeats, strings of valid UTF-8 with
//! only the writer's escapes, numbers in the writer's forms, and shallow enough to be read.
//! Such a text reads and writes back unchanged, so it can go into a reply as it is.
bool is_written_form(std::string_view text);

//! The same for an object text, giving its members the view reads; false for any other text.
bool is_written_object(std::string_view text, MoveMembers& members);

}  // namespace ardel::session
