#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "db/schema.hpp"

namespace ardel::db {
namespace {

constexpr int kOldestBackedUpVersion = 1;
constexpr std::string_view kPartialBackupSuffix = ".partial";

std::optional<std::filesystem::path> absolute_env_folder(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  std::filesystem::path folder(value);
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

// SQLite takes UTF-8 file names; a Linux path may hold any bytes.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Flushes a finished file to disk before it is renamed into place; best effort.
void sync_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::uint32_t user_version(Connection& connection) {
  return connection.query_value<std::uint32_t>("PRAGMA user_version");
}

void back_up_old_version(Connection& connection, const std::filesystem::path& data_folder) {
  const std::uint32_t version = user_version(connection);
  if (version < kOldestBackedUpVersion || version >= static_cast<std::uint32_t>(kSchemaVersion)) return;
  const std::filesystem::path backup =
      data_folder / (std::string(kDatabaseFileName) + ".v" + std::to_string(version) + ".bak");
  std::error_code unreadable;  // a path whose information cannot be read counts as absent
  if (std::filesystem::exists(backup, unreadable)) return;
  // Written under a temporary name and renamed once complete, so an interrupted copy is
  // never taken for a backup; a temporary left by one is discarded and made again.
  std::filesystem::path partial = backup;
  partial += kPartialBackupSuffix;
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  connection.execute("VACUUM INTO ?1", partial.string());
  sync_file(partial);
  std::error_code failure;
  std::filesystem::rename(partial, backup, failure);
  if (failure) throw Error(failure.message());
}

// A small file is checked whole when it opens; a larger one is found damaged on first use.
bool fails_quick_check(Connection& connection, const std::filesystem::path& file) {
  std::error_code unreadable;
  const std::uintmax_t size = std::filesystem::file_size(file, unreadable);
  if (unreadable || size > kQuickCheckBytes) return false;
  return connection.query_value<std::string>("PRAGMA quick_check(1)") != "ok";
}

void migrate(Connection& connection) {
  const std::uint32_t version = user_version(connection);
  if (version >= static_cast<std::uint32_t>(kSchemaVersion)) return;
  // Each step still commits on its own, so a failing step leaves the ones before it; the
  // commits just do not each wait for the disk (the WAL stays consistent: a power cut
  // can only take the last steps back, to be run again).
  connection.execute_batch("PRAGMA synchronous = NORMAL;");
  for (int step = static_cast<int>(version) + 1; step <= kSchemaVersion; ++step)
    run_migration_step(connection, step);
  connection.execute_batch("PRAGMA synchronous = FULL;");
}

}  // namespace

Expected<std::filesystem::path, std::string> app_data_folder() {
  if (auto data_home = absolute_env_folder("XDG_DATA_HOME")) return *data_home / kAppIdentifier;
  if (auto home = absolute_env_folder("HOME")) return *home / ".local" / "share" / kAppIdentifier;
  return unexpected(std::string("unknown path"));
}

Expected<Database, std::string> open_app_database(const std::filesystem::path& data_folder) {
  std::error_code failure;
  std::filesystem::create_directories(data_folder, failure);
  if (failure) return unexpected(failure.message());
  const std::string path = (data_folder / kDatabaseFileName).string();
  if (!is_valid_utf8(path)) return unexpected("Invalid path: " + path);
  try {
    Connection connection = Connection::open(path);
    connection.stop_writing_when_damaged();
    connection.set_busy_timeout(kBusyTimeout);
    connection.execute_batch("PRAGMA foreign_keys = ON;");
    // Checked before anything writes (the journal mode is stored in the file): a newer
    // program's data is left exactly as it is.
    if (user_version(connection) > static_cast<std::uint32_t>(kSchemaVersion))
      return unexpected(std::string(kNewerDatabaseMessage));
    if (fails_quick_check(connection, path)) connection.treat_as_damaged();
    if (!connection.damaged()) connection.execute_batch("PRAGMA journal_mode = WAL;");
    back_up_old_version(connection, data_folder);
    migrate(connection);
    ensure_autoincrement_ids(connection);
    return Database(std::move(connection));
  } catch (const Error& error) {
    return unexpected(std::string(error.what()));
  }
}

std::vector<std::string> course_folders(Connection& connection) {
  Statement statement = connection.prepare("SELECT folder FROM courses ORDER BY created_at, id");
  std::vector<std::string> folders;
  while (statement.step()) folders.push_back(statement.get<std::string>(0));
  return folders;
}

}  // namespace ardel::db
