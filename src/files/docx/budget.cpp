/*
 * Grants text whole or cut between UTF-8 characters; the room is read first because take() zeroes
 * it on failure.
 */
#include "files/docx/budget.hpp"

#include "files/unicode_text.hpp"

namespace ardel::files {

std::string_view TextBudget::fit(std::string_view text) {
  const std::size_t room = left_;
  if (take(text.size())) return text;
  return text.substr(0, whole_utf8_prefix(text.substr(0, room)));
}

}  // namespace ardel::files
