#pragma once
// The reading helper ardel-read-text as the readers of PDF and DOCX text run it: one
// short-lived process per document, under the helper's limits, its text read back.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/child_process.hpp"
#include "files/file_bytes.hpp"
#include "files/files.hpp"

namespace ardel::files {

// The helper's exit statuses: the text (a PDF's up to the characters wanted), the reason
// the document cannot be read in words, a DOCX's text that was cut.
inline constexpr int kHelperRead = 0;
inline constexpr int kHelperUnreadable = 3;
inline constexpr int kHelperCut = 5;

// Runs the helper over the document of `kind` ("pdf" or "docx") on `input`, killing it past
// `output_limit` bytes of output; only the spawn can fail, with the system's text.
Expected<ChildRun, std::string> run_reading_helper(std::string_view kind, int input, const ReadingHelper& helper,
                                                   std::size_t output_limit);

// Bytes in memory as a file the helper reads like any other; on failure the system's text.
Expected<FileDescriptor, std::string> memory_file(std::string_view bytes);

}  // namespace ardel::files
