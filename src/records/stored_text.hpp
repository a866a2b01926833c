#pragma once
// Reading JSON text stored in columns into values, over nlohmann's event parser.

#include <string_view>

#include "records/decode.hpp"
#include "records/json_text.hpp"

namespace ardel::records {

// The text as one JSON value whose objects keep their members in text order, a repeated
// key included, so that record decoding can see and refuse repeats. Text nesting deeper
// than kMaxJsonDepth does not parse.
Decoded<OrderedJson> parse_keeping_repeats(std::string_view text);

// A value read with its repeats as a plain JSON value: a repeated key keeps its later value.
Json without_repeats(const OrderedJson& value);

}  // namespace ardel::records
