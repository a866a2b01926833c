/*
 * Turns a command table into a list of pointers sorted by name and answers lookups by binary
 * search in it. The constructor sorts once and throws on a repeated name; find relies on that
 * order. The pointers lead into the caller's table, so its rows must not move or go away.
 */
#include <algorithm>
#include <stdexcept>

#include "lib/lib.hpp"

namespace ardel {

namespace {

bool by_name(const Command* left, const Command* right) { return left->name < right->name; }

}  // namespace

Dispatcher::Dispatcher(std::span<const Command> table) {
  by_name_.reserve(table.size());
  for (const Command& command : table) by_name_.push_back(&command);
  std::sort(by_name_.begin(), by_name_.end(), by_name);
  // Sorting has put equal names side by side, so comparing neighbours is enough.
  const auto twin =
      std::adjacent_find(by_name_.begin(), by_name_.end(),
                         [](const Command* left, const Command* right) { return left->name == right->name; });
  if (twin != by_name_.end())
    throw std::invalid_argument("the command table names " + std::string((*twin)->name) + " twice");
}

const Command* Dispatcher::find(std::string_view name) const {
  const auto found =
      std::lower_bound(by_name_.begin(), by_name_.end(), name,
                       [](const Command* command, std::string_view wanted) { return command->name < wanted; });
  // lower_bound gives the first name not below the wanted one: "work" would land on
  // "work_file_text", and the comparison turns that into null.
  if (found == by_name_.end() || (*found)->name != name) return nullptr;
  return *found;
}

}  // namespace ardel
