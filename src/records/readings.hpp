#pragma once
// The AI component's course readings; decoded only. Part of "records/records.hpp".

#include <optional>
#include <string>
#include <vector>

#include "records/assignment.hpp"
#include "records/decode.hpp"
#include "records/json_text.hpp"

namespace ardel {

struct ReadUnit {
  std::string title;
  std::optional<std::string> starts;
  std::optional<std::string> ends;
  std::string summary;
  std::vector<std::string> concepts;

  friend bool operator==(const ReadUnit&, const ReadUnit&) = default;
};

struct ReadAssessment {
  std::string title;
  std::string kind;
  std::optional<std::string> due;
  std::optional<std::string> weight;
  std::vector<std::string> units;  // titles of the units it covers

  friend bool operator==(const ReadAssessment&, const ReadAssessment&) = default;
};

//! The `data` of a syllabus reading.
struct ReadCourse {
  std::string title;
  std::optional<std::string> code;
  std::optional<std::string> term;
  std::vector<ReadUnit> units;
  std::vector<ReadAssessment> assessments;

  friend bool operator==(const ReadCourse&, const ReadCourse&) = default;
};

//! The `data` of one assignment's reading.
struct ReadAssignment {
  std::string title;
  std::string summary;
  std::optional<std::string> due;
  std::optional<std::string> matches;  // title of the assessment it belongs to
  std::vector<ReadQuestion> questions;

  friend bool operator==(const ReadAssignment&, const ReadAssignment&) = default;
};

Decoded<ReadCourse> read_course_from_json(const Json& value);
Decoded<ReadAssignment> read_assignment_from_json(const Json& value);

}  // namespace ardel
