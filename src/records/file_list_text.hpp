#pragma once
// The course file list as its reply text, written without building the JSON value (a
// course folder may hold thousands of files).

#include <vector>

#include "records/records.hpp"

namespace ardel {

//! The files exactly as `to_json_text(OrderedJson(files))` writes them.
WrittenJson files_json_text(const std::vector<File>& files);

}  // namespace ardel
