// The course file list written straight into its reply text.

#include "records/file_list_text.hpp"

#include "records/json_pieces.hpp"

namespace ardel {

// Keys and their order must stay the same as in to_json for File, since both are meant to give the
// same text. No files gives "[]".
WrittenJson files_json_text(const std::vector<File>& files) {
  // About what a file takes besides its texts.
  constexpr std::size_t kFileBytes = 160;
  std::string out;
  std::size_t texts = 0;
  for (const File& file : files)
    texts += file.rel_path.size() + file.name.size() + file.ext.size() + file.kind.size();
  // Reserves once for the whole list: 10 files with 300 bytes of text ask for 2 + 300 + 1600 =
  // 1902. It is an estimate; escaped characters can need more, and the string then grows.
  out.reserve(2 + texts + files.size() * kFileBytes);
  out += '[';
  for (const File& file : files) {
    // A length above 1 means an object already follows the opening bracket, so the first file gets
    // no comma.
    if (out.size() > 1) out += ',';
    out += "{\"id\":";
    records::append_json_integer(out, file.id);
    out += ",\"courseId\":";
    records::append_json_integer(out, file.course_id);
    out += ",\"assignmentId\":";
    if (file.assignment_id) {
      records::append_json_integer(out, *file.assignment_id);
    } else {
      out += "null";
    }
    out += ",\"relPath\":";
    records::append_json_string(out, file.rel_path);
    out += ",\"name\":";
    records::append_json_string(out, file.name);
    out += ",\"ext\":";
    records::append_json_string(out, file.ext);
    out += ",\"kind\":";
    records::append_json_string(out, file.kind);
    out += ",\"size\":";
    records::append_json_integer(out, file.size);
    out += ",\"modified\":";
    records::append_json_integer(out, file.modified);
    out += ",\"isSyllabus\":";
    out += file.is_syllabus ? "true" : "false";
    out += '}';
  }
  out += ']';
  return WrittenJson{std::move(out)};
}

}  // namespace ardel
