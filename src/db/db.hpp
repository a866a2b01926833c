#pragma once
// The database module: a small RAII wrapper over SQLite (the only code that calls
// sqlite3_*), the application database's opening and migrations, and the model-call ledger.

#include <cassert>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/expected.hpp"
#include "records/records.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace ardel::db {

// ---------------------------------------------------------------------------------------
// Errors

//! A database failure. what() is the text the student may read: SQLite's own message,
//! or one of the wrapper's texts ("Query returned no rows", ...).
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int code = 0);
  //! SQLite's extended result code; 0 when the wrapper itself found the fault.
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// ---------------------------------------------------------------------------------------
// Statements

enum class StorageClass { Integer, Real, Text, Blob, Null };

using Blob = std::vector<std::uint8_t>;
using BlobView = std::span<const std::uint8_t>;

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
inline constexpr bool kIsOptional = IsOptional<T>::value;
template <class T>
inline constexpr bool kAlwaysFalse = false;
[[noreturn]] void throw_integer_out_of_range(std::int64_t value, int index);
[[noreturn]] void throw_parameter_out_of_range(std::uint64_t value, int index);

struct StatementDeleter {
  void operator()(sqlite3_stmt* statement) const noexcept;
};
struct ConnectionDeleter {
  void operator()(sqlite3* connection) const noexcept;
};
}  // namespace detail

//! One prepared statement. It must not outlive the connection that prepared it.
//! Parameters are numbered from 1 (?1, ?2, ...); columns are numbered from 0.
class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  //! Binds one parameter by its C++ type: integers (bool as 1/0), reals, text, blobs,
  //! nullptr / std::nullopt as NULL, std::optional as its value or NULL.
  template <class T>
  void bind(int index, const T& value);

  //! Binds ?1.. in order. The count must match the statement's parameters, else
  //! "Wrong number of parameters passed to query. Got {}, needed {}".
  template <class... Args>
  void bind_all(const Args&... args) {
    check_parameter_count(sizeof...(Args));
    [[maybe_unused]] int index = 0;
    (bind(++index, args), ...);
  }

  //! Steps once: true when a row is ready to read, false when the statement is done.
  bool step();
  //! Steps once and requires a row: "Query returned no rows" otherwise.
  void expect_row();
  //! Resets and binds, then steps to the end; returns the number of rows changed.
  template <class... Args>
  std::int64_t run(const Args&... args) {
    reset();
    bind_all(args...);
    while (step()) {
    }
    return changes();
  }
  //! Makes the statement ready to step again; bindings stay.
  void reset();

  int column_count() const;
  std::string column_name(int index) const;
  StorageClass column_type(int index) const;

  //! Reads a column of the current row. Integers are range-checked ("Integer {} out of
  //! range at index {}"); a storage class the type cannot take gives "Invalid column type
  //! {} at index: {}, name: {}". std::optional<T> reads NULL as none; double takes
  //! integers too. std::string_view reads a text column without copying it; the view holds
  //! only until the statement steps again, is reset or is destroyed.
  template <class T>
  T get(int index) const;

 private:
  friend class Connection;
  Statement(sqlite3* connection, sqlite3_stmt* statement);

  void check_parameter_count(std::size_t given) const;
  std::int64_t changes() const;
  void bind_null(int index);
  void bind_int64(int index, std::int64_t value);
  void bind_double(int index, double value);
  void bind_text(int index, std::string_view value);
  void bind_blob(int index, BlobView value);
  std::int64_t get_int64(int index) const;
  double get_double(int index) const;
  std::string_view get_text(int index) const;
  Blob get_blob(int index) const;

  sqlite3* connection_;  // not owned
  std::unique_ptr<sqlite3_stmt, detail::StatementDeleter> statement_;
};

// ---------------------------------------------------------------------------------------
// Connections

//! One SQLite connection, opened read-write (created when missing, URI names allowed)
//! without SQLite's own connection mutex: its user serialises access (see Database).
//! Extended result codes are on.
class Connection {
 public:
  //! Opens the file at `path` (UTF-8). A file SQLite cannot open at all gives its message
  //! followed by ": " and the path.
  static Connection open(const std::string& path);

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void set_busy_timeout(std::chrono::milliseconds timeout);

  //! Runs every statement of `sql` in turn, ignoring the rows they return.
  void execute_batch(std::string_view sql);
  Statement prepare(std::string_view sql);

  //! Prepares, binds and runs one statement; returns the number of rows changed.
  template <class... Args>
  std::int64_t execute(std::string_view sql, const Args&... args) {
    return prepare(sql).run(args...);
  }
  //! The first column of the one row that `sql` must return.
  template <class T, class... Args>
  T query_value(std::string_view sql, const Args&... args) {
    Statement statement = prepare(sql);
    statement.bind_all(args...);
    statement.expect_row();
    return statement.get<T>(0);
  }

  std::int64_t last_insert_rowid() const;
  std::int64_t changes() const;
  //! True when no transaction is open.
  bool autocommit() const;

  //! From now on, the first answer that the file is damaged (SQLite's "database disk image is
  //! malformed") stops every write on this connection (closing it folds no log into the
  //! file), keeps a copy of the file as it was beside it (`<file>.damaged-<unix seconds>.bak`,
  //! with its `-wal`; a copy already there with the same bytes is named instead, and a copy
  //! that fails leaves nothing), and every failure after that reads as
  //! damaged_database_message(copy).
  void stop_writing_when_damaged();
  //! Treats the file as damaged now, as that first answer would (a failed check at start).
  void treat_as_damaged();
  //! True once the connection has stopped writing because its file is damaged.
  bool damaged() const;

 private:
  explicit Connection(sqlite3* handle);
  std::unique_ptr<sqlite3, detail::ConnectionDeleter> handle_;
};

//! Opens a transaction ("BEGIN DEFERRED"); commit() ends it with "COMMIT". Unless commit()
//! succeeded, the destructor rolls back.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  //! Never throws: a failing rollback is ignored (the first error is what the caller reports).
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& connection_;
  bool committed_ = false;
};

//! The application's one connection behind the database lock. Every use goes through
//! lock(); the guard must never be held across a co_await.
class Database {
 public:
  explicit Database(Connection connection);
  ~Database();
  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;

  class Guard {
   public:
    Connection& connection() const { return *connection_; }
    Connection* operator->() const { return connection_; }
    Connection& operator*() const { return *connection_; }

    Guard(Guard&&) noexcept = default;
    Guard& operator=(Guard&&) = delete;  // would release a lock without the thread check
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    // A guard released on another thread than the one that took it was held across a
    // coroutine suspension; debug builds stop there.
    ~Guard() { assert(!lock_.owns_lock() || owner_ == std::this_thread::get_id()); }

   private:
    friend class Database;
    Guard(std::mutex& mutex, Connection& connection)
        : lock_(mutex), connection_(&connection), owner_(std::this_thread::get_id()) {}
    std::unique_lock<std::mutex> lock_;
    Connection* connection_;
    std::thread::id owner_;
  };

  [[nodiscard]] Guard lock();

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// ---------------------------------------------------------------------------------------
// The application database

inline constexpr std::string_view kAppIdentifier = "app.ardel.study";
inline constexpr std::string_view kDatabaseFileName = "ardel.sqlite3";
//! The number of migration steps; a migrated database's user_version.
inline constexpr int kSchemaVersion = 15;
inline constexpr std::chrono::milliseconds kBusyTimeout{5000};
inline constexpr std::string_view kNewerDatabaseMessage =
    "Your Ardel data was saved by a newer version of Ardel. Update Ardel to open it.";

//! What the student reads once the database file is found damaged; `copy` is where the copy
//! of it is kept, or empty when none could be made.
std::string damaged_database_message(const std::filesystem::path& copy);
//! Databases up to this size are checked (PRAGMA quick_check) when they are opened; a check
//! of one this size takes a few tens of milliseconds.
inline constexpr std::uintmax_t kQuickCheckBytes = 16ull << 20;

//! $XDG_DATA_HOME/app.ardel.study, else ~/.local/share/app.ardel.study;
//! "unknown path" when neither variable gives an absolute folder.
Expected<std::filesystem::path, std::string> app_data_folder();

//! Creates the data folder, opens ardel.sqlite3 in it with the application's settings,
//! backs an older database up once per old version (ardel.sqlite3.v{N}.bak, written as
//! ardel.sqlite3.v{N}.bak.partial and renamed when complete) and migrates it
//! to kSchemaVersion, each step in its own transaction. Fails with the text the setup step
//! reports; a database newer than this program fails untouched with kNewerDatabaseMessage.
Expected<Database, std::string> open_app_database(const std::filesystem::path& data_folder);

//! Every course's folder, oldest course first: the folders the asset protocol allows.
std::vector<std::string> course_folders(Connection& connection);

// ---------------------------------------------------------------------------------------
// Command errors and the model-call ledger

//! A database failure as a command error: kind "server", the database's text.
AiError ai_error_from_sql(const Error& error);

//! Writes one model_calls row per record, in order, statement by statement; a record
//! without a route is logged under `route`. The caller holds the database lock.
//! A failure never replaces the command's own result or error: it is logged to standard
//! error, the rows written before it stay, and false comes back.
bool record_model_calls(Connection& connection, std::string_view route, std::string_view purpose,
                        const std::vector<CallRecord>& calls);

// ---------------------------------------------------------------------------------------
// The catalogue store: courses, their assignment folders and their files. The caller holds
// the database lock for the whole call; failures throw Error.

//! The kind of a course file, from its extension.
enum class FileKind { Pdf, Text, Doc, Image, Other };
//! The stored word of a kind: "pdf", "text", "doc", "image", "other".
std::string_view file_kind_word(FileKind kind);

//! One regular file found by a course folder scan.
struct ScannedFile {
  std::string rel_path;               //!< below the scanned folder, parts joined by "/"
  std::string name;                   //!< last component
  std::string ext;                    //!< lower case, no dot
  std::optional<std::string> folder;  //!< the assignment folder: first part of rel_path
  std::uint64_t size = 0;
  std::int64_t modified = 0;  //!< Unix seconds, 0 before the epoch
  FileKind kind = FileKind::Other;
  bool is_syllabus = false;
};

//! What a scan of a course folder found.
struct FolderScan {
  std::vector<ScannedFile> files;  //!< sorted by rel_path, byte order; unique paths
  bool truncated = false;          //!< the walk stopped at its file limit
  //! Folders (relative paths) whose listing failed or broke off: their files may be missing.
  std::vector<std::string> unlisted_folders;
  //! What the scan passed over, for the student's notice; relative paths, "" for the
  //! scanned folder itself, sorted. Folders with files left out at the file limit:
  std::vector<std::string> left_out_folders;
  //! Folders at the depth limit that hold something the walk does not enter:
  std::vector<std::string> too_deep_folders;
  //! Folders holding names that are not valid UTF-8, whose files and folders are left out:
  std::vector<std::string> unreadable_name_folders;
};

//! A catalogued file with its course's folder.
struct CourseFile {
  File file;
  std::string course_folder;
};

Course course_from_row(const Statement& row);
File file_from_row(const Statement& row);
Assignment assignment_list_row(const Statement& row);

std::optional<Course> get_course(Connection& connection, std::int64_t course_id);
//! Oldest course first.
std::vector<Course> list_courses_rows(Connection& connection);
//! Exact text comparison with the stored folder.
std::optional<std::int64_t> course_id_by_folder(Connection& connection, std::string_view folder);
//! The course and its scanned files, in one transaction; the new course's id.
std::int64_t insert_course(Connection& connection, std::string_view name, const std::optional<std::string>& code,
                           std::string_view folder, const std::vector<ScannedFile>& files);
//! Replaces the course's files with a new scan, in one transaction. Assignments that keep
//! a file keep their ids; one left without files goes only when nothing of the student's
//! hangs on it. A truncated scan updates what it saw and deletes nothing; the rows of files
//! below folders the scan could not list stay as they were, with their assignments.
void replace_course_files(Connection& connection, std::int64_t course_id, const FolderScan& scan);
//! By rel_path; only the assignment's files when one is given.
std::vector<File> list_course_files(Connection& connection, std::int64_t course_id,
                                    std::optional<std::int64_t> assignment_id);
std::optional<CourseFile> get_course_file(Connection& connection, std::int64_t file_id);
//! The assignment with the most recently changed file first; those without files last.
std::vector<Assignment> list_course_assignments(Connection& connection, std::int64_t course_id);
//! "essay-2_final" → "Essay 2 final": dashes and underscores become spaces, and a name
//! with a space starts upper-case.
std::string assignment_name_from_folder(std::string_view folder);

// ---------------------------------------------------------------------------------------
// Template definitions

template <class T>
void Statement::bind(int index, const T& value) {
  if constexpr (detail::kIsOptional<T>) {
    if (value) {
      bind(index, *value);
    } else {
      bind_null(index);
    }
  } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::nullopt_t>) {
    bind_null(index);
  } else if constexpr (std::is_same_v<T, bool>) {
    bind_int64(index, value ? 1 : 0);
  } else if constexpr (std::is_integral_v<T>) {
    if (!std::in_range<std::int64_t>(value))
      detail::throw_parameter_out_of_range(static_cast<std::uint64_t>(value), index);
    bind_int64(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    bind_double(index, static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    bind_text(index, std::string_view(value));
  } else if constexpr (std::is_convertible_v<const T&, BlobView>) {
    bind_blob(index, BlobView(value));
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no SQLite binding for this type");
  }
}

template <class T>
T Statement::get(int index) const {
  if constexpr (detail::kIsOptional<T>) {
    if (column_type(index) == StorageClass::Null) return std::nullopt;
    return get<typename T::value_type>(index);
  } else if constexpr (std::is_same_v<T, bool>) {
    return get_int64(index) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    const std::int64_t value = get_int64(index);
    if (!std::in_range<T>(value)) detail::throw_integer_out_of_range(value, index);
    return static_cast<T>(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return get_double(index);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return T(get_text(index));
  } else if constexpr (std::is_same_v<T, Blob>) {
    return get_blob(index);
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no SQLite column reading for this type");
  }
}

}  // namespace ardel::db
