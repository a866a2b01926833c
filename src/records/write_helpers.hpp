#pragma once
// Small helpers shared by the record writers.

#include <optional>

#include "records/records.hpp"

namespace ardel::records {

// An optional value as JSON: the value, or null when absent.
template <class T>
OrderedJson nullable(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

}  // namespace ardel::records
