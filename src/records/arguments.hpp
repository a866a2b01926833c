#pragma once
// Argument records sent by the page (and plan milestones); decoded with decode_json<T>.
// Part of "records/records.hpp".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/decode.hpp"
#include "records/json_text.hpp"

namespace ardel {

//! A milestone to add; also each milestone of a plan reply.
struct NewMilestone {
  std::string title;
  std::string detail;
  std::string done_when;
  std::string kind = "build";
  std::vector<std::string> concepts;

  friend bool operator==(const NewMilestone&, const NewMilestone&) = default;
};
//! The `milestones` of a plan: a JSON array; the first bad element fails all.
Decoded<std::vector<NewMilestone>> new_milestones_from_json(const Json& value);

//! A change to one milestone; absent fields leave it as it is.
struct MilestoneEdit {
  std::int64_t id = 0;
  std::optional<std::string> title;
  std::optional<std::string> detail;
  std::optional<std::string> done_when;
  std::optional<std::string> status;

  friend bool operator==(const MilestoneEdit&, const MilestoneEdit&) = default;
};

//! The new state of one unit; an absent date clears it.
struct UnitEdit {
  std::int64_t id = 0;
  std::string title;
  std::optional<std::string> starts;
  std::optional<std::string> ends;
  std::vector<std::string> concepts;

  friend bool operator==(const UnitEdit&, const UnitEdit&) = default;
};

//! A changed assessment, or a new one when `id` is absent.
struct AssessmentEdit {
  std::optional<std::int64_t> id;
  std::int64_t course_id = 0;
  std::string title;
  std::string kind;
  std::optional<std::string> due;
  std::optional<std::string> weight;
  std::optional<std::int64_t> assignment_id;

  friend bool operator==(const AssessmentEdit&, const AssessmentEdit&) = default;
};

//! One picture attached to a board request (checked after decoding by the session).
struct Photo {
  std::string media_type;
  std::string data;

  friend bool operator==(const Photo&, const Photo&) = default;
};

//! One entry of the page's doodle library.
struct DoodleEntry {
  std::string id;
  std::vector<std::string> tags;

  friend bool operator==(const DoodleEntry&, const DoodleEntry&) = default;
};
//! As a JSON value (sorted keys: id, tags); a library is an array of these in order.
Json doodle_entry_value(const DoodleEntry& entry);

}  // namespace ardel
