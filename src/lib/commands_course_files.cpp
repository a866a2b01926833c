// The course file and path commands: a catalogued file's path and lines, facts about
// picked paths, their peeks, and picture bytes.

#include <exception>

#include "intake/intake.hpp"
#include "lib/command_groups.hpp"
#include "lib/lib.hpp"

namespace ardel {

namespace {

using intake::Result;

//! The catalogued file, looked up under the database lock, which is released before the
//! caller touches the disk.
Result<db::CourseFile> course_file(AppState& state, std::int64_t file_id) {
  auto found = db::get_course_file(*state.db.lock(), file_id);
  if (!found) return unexpected(std::string("No such file"));
  return std::move(*found);
}

Result<std::string> file_path(const CommandContext& context, std::int64_t file_id) {
  auto found = course_file(context.state, file_id);
  if (!found) return unexpected(std::move(found.error()));
  return intake::resolve_course_file(found->course_folder, found->file.rel_path);
}

//! The path of a catalogued PDF, once its first bytes show it is one.
Result<std::string> pdf_path(const CommandContext& context, std::int64_t file_id) {
  auto found = course_file(context.state, file_id);
  if (!found) return unexpected(std::move(found.error()));
  auto path = intake::resolve_course_file(found->course_folder, found->file.rel_path);
  if (!path) return unexpected(std::move(path.error()));
  return intake::check_pdf_file(*path, found->file.name);
}

Result<TextLines> read_text_file(const CommandContext& context, std::int64_t file_id) {
  auto found = course_file(context.state, file_id);
  if (!found) return unexpected(std::move(found.error()));
  if (found->file.kind != "text") return unexpected(found->file.name + " isn't a text file");
  auto path = intake::resolve_course_file(found->course_folder, found->file.rel_path);
  if (!path) return unexpected(std::move(path.error()));
  return intake::read_course_text_file(*path);
}

Result<RawBytes> read_photo(const CommandContext&, const std::string& path) {
  auto bytes = intake::read_photo_file(path);
  if (!bytes) return unexpected(std::move(bytes.error()));
  return RawBytes{std::move(*bytes)};
}

std::vector<PathInfo> inspect_paths(const CommandContext&, const std::vector<std::string>& paths) {
  std::vector<PathInfo> infos;
  for (const std::string& path : paths)
    if (auto info = intake::inspect_path(path)) infos.push_back(std::move(*info));
  return infos;
}

asio::awaitable<std::vector<FilePeek>> peek_files(const CommandContext& context, std::vector<std::string> paths) {
  // `paths` lives in this frame until the blocking job is done with it.
  try {
    auto job = context.runtime.blocking([&paths] { return intake::peek_paths(paths); });
    co_return co_await std::move(job);
  } catch (const std::exception&) {
    co_return std::vector<FilePeek>{};  // a failed job peeks at nothing
  }
}

}  // namespace

std::vector<Command> course_file_commands() {
  std::vector<Command> rows;
  rows.push_back(sync_command("file_path", ErrorForm::Text, args(integer("fileId")), file_path));
  rows.push_back(sync_command("pdf_path", ErrorForm::Text, args(integer("fileId")), pdf_path));
  rows.push_back(sync_command("read_text_file", ErrorForm::Text, args(integer("fileId")), read_text_file));
  rows.push_back(sync_command("inspect_paths", ErrorForm::None, args(text_list("paths")), inspect_paths));
  rows.push_back(sync_command("read_photo", ErrorForm::Text, args(text("path")), read_photo));
  rows.push_back(async_command("peek_files", ErrorForm::None, args(text_list("paths")), peek_files));
  return rows;
}

}  // namespace ardel
