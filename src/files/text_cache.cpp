// The course text cache: one row per course file in `text_cache`, keyed on the catalogue's
// modification time of the file. Database trouble never reaches the caller: a failed
// lookup is a miss, a failed store is forgotten. Files are read with no lock held.

#include "db/db.hpp"
#include "files/files.hpp"
#include "records/records.hpp"

namespace ardel {
namespace {

constexpr std::string_view kLookup =
    "SELECT status, text, note FROM text_cache "
    "WHERE course_id = ?1 AND rel_path = ?2 AND modified = ?3";
constexpr std::string_view kStore =
    "INSERT INTO text_cache (course_id, rel_path, modified, status, text, note) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
    "ON CONFLICT (course_id, rel_path) DO UPDATE SET modified = excluded.modified, "
    "status = excluded.status, text = excluded.text, note = excluded.note";

std::size_t count_chars(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::optional<DocumentText> cached_text(db::Connection& connection, std::int64_t course_id, const File& file) {
  try {
    db::Statement statement = connection.prepare(kLookup);
    statement.bind_all(course_id, file.rel_path, file.modified);
    if (!statement.step()) return std::nullopt;
    DocumentText cached;
    cached.status = text_status_from_word(statement.get<std::string>(0));
    cached.text = statement.get<std::string>(1);
    cached.note = statement.get<std::optional<std::string>>(2);
    // Only a text that was cut is this long; the table keeps no flag for it.
    cached.truncated = count_chars(cached.text) == kMaxDocumentTextChars;
    return cached;
  } catch (const db::Error&) {
    return std::nullopt;  // an unreadable entry is read from the file again
  }
}

void store_cached_text(db::Connection& connection, std::int64_t course_id, const File& file,
                       const DocumentText& result) {
  if (result.status == TextStatus::error) return;  // tried again next time
  try {
    connection.execute(kStore, course_id, file.rel_path, file.modified, text_status_word(result.status),
                       result.text, result.note);
  } catch (const db::Error&) {
    // The text is still good for this call; the next one reads the file again.
  }
}

DocumentText read_course_file_text(const std::string& course_folder, const File& file,
                                   CourseFileResolver resolve) {
  auto path = resolve(course_folder, file.rel_path);
  if (!path) return document_text_failure(TextStatus::error, std::move(path.error()));
  return read_document_text(*path, file.ext);
}

DocumentText cached_file_text(db::Database& database, std::int64_t course_id, const std::string& course_folder,
                              const File& file, CourseFileResolver resolve) {
  {
    auto guard = database.lock();
    if (auto cached = cached_text(guard.connection(), course_id, file)) return std::move(*cached);
  }
  DocumentText result = read_course_file_text(course_folder, file, resolve);
  auto guard = database.lock();
  store_cached_text(guard.connection(), course_id, file, result);
  return result;
}

}  // namespace ardel
