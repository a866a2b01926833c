#pragma once
// The decoder entry points shared by every record. Part of "records/records.hpp".

#include <string>
#include <string_view>

#include "records/expected.hpp"
#include "records/json_text.hpp"

namespace ardel {

//! A decoding failure: the first failure met, as one message text ("missing field `id`",
//! "invalid type: null, expected a string", "invalid length 1, expected struct AiError
//! with 3 elements", …). It names no path and no position.
using DecodeError = std::string;

template <class T>
using Decoded = Expected<T, DecodeError>;

//! Decodes a JSON value as T. Objects are examined in ascending byte order of their keys;
//! a record is also accepted as an array of its fields. Supported T: std::string,
//! std::int64_t ("i64"), double ("f64"), bool, Json (any value, unchanged), std::optional
//! and std::vector of those, every decodable record (CallRecord, AiError, Account,
//! Question, ReadQuestion, ReadCourse, ReadAssignment, NewMilestone, Milestone, MilestoneEdit,
//! UnitEdit, AssessmentEdit, Photo, DoodleEntry), and std::optional / std::vector of them.
template <class T>
Decoded<T> decode_json(const Json& value);

//! Decodes stored column text as T with the stored-text rules: the text must be exactly
//! one JSON value, object members are examined in text order, and a record key that
//! occurs twice fails with "duplicate field `{}`". Supported T: as for decode_json.
template <class T>
Decoded<T> decode_stored_json(std::string_view text);

}  // namespace ardel
