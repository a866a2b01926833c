#pragma once
// Database files damaged as a failing disk leaves them, for the tests of what the program
// does with one.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/db.hpp"

namespace ardel::testing {

inline std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! A table of 600 rows of about 1 kB, so the file has pages in the middle to damage.
inline void fill_with_rows(db::Connection& connection) {
  connection.execute_batch("CREATE TABLE filler(id INTEGER PRIMARY KEY, body TEXT)");
  db::Transaction transaction(connection);
  db::Statement insert = connection.prepare("INSERT INTO filler(body) VALUES (?1)");
  for (int row = 0; row < 600; ++row) insert.run(std::string(1000, 'f') + std::to_string(row));
  transaction.commit();
}

//! Overwrites page `index` (from 0) of the (closed) database file with garbage.
inline void overwrite_page(const std::filesystem::path& file, std::size_t index) {
  constexpr std::size_t kPage = 4096;
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(index * kPage));
  const std::string garbage(kPage, '\x5a');
  out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

//! Overwrites the page in the middle of the (closed) database file with garbage.
inline void damage_middle_page(const std::filesystem::path& file) {
  overwrite_page(file, std::filesystem::file_size(file) / 4096 / 2);
}

//! Overwrites the first page of `table` in the (closed, checkpointed) database file.
inline void damage_table_page(const std::filesystem::path& file, const std::string& table) {
  std::int64_t root = 0;
  {
    db::Connection connection = db::Connection::open(file.string());
    root = connection.query_value<std::int64_t>("SELECT rootpage FROM sqlite_schema WHERE name = ?1", table);
  }
  overwrite_page(file, static_cast<std::size_t>(root - 1));
}

//! The copies kept beside a damaged `file`.
inline std::vector<std::filesystem::path> damaged_copies_beside(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-") &&
        entry.path().extension() == ".bak")
      found.push_back(entry.path());
  return found;
}

}  // namespace ardel::testing
