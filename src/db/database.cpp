/*
 * Keeps mutex and connection together on the heap, so moving a Database leaves the addresses a
 * live Guard holds unchanged.
 */
#include "db/db.hpp"

namespace ardel::db {

struct Database::Shared {
  explicit Shared(Connection opened) : connection(std::move(opened)) {}
  std::mutex mutex;
  Connection connection;
};

Database::Database(Connection connection) : shared_(std::make_unique<Shared>(std::move(connection))) {}

Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

// A moved-from Database has no Shared, so it must not be locked.
Database::Guard Database::lock() { return Guard(shared_->mutex, shared_->connection); }

}  // namespace ardel::db
