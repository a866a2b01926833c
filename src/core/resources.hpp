#pragma once
// The files of config/core, embedded at build time.

#include <cstddef>
#include <string_view>

#include "records/records.hpp"

namespace ardel::core {

struct Resource {
  const char* name;  // path under config/core, e.g. "prompts/readSyllabus.md"
  const char* data;
  std::size_t size;
};

extern const Resource kResources[];
extern const std::size_t kResourceCount;

//! The embedded file of that name; the empty text when there is none.
std::string_view resource_text(std::string_view name);

//! The embedded JSON file of that name, parsed once; null when missing or not JSON.
const Json& resource_json(std::string_view name);

}  // namespace ardel::core
