#pragma once
// An empty record object with room for its keys, so that writing a record moves no member.

#include <cstddef>

#include "records/json_text.hpp"

namespace ardel::records {

inline OrderedJson record_object(std::size_t keys) {
  OrderedJson object = OrderedJson::object();
  object.get_ref<OrderedJson::object_t&>().reserve(keys);
  return object;
}

}  // namespace ardel::records
