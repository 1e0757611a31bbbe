#pragma once
// The draws in a SQLite file: the store for one machine.  Other processes (the add and import
// commands, other instances on the machine) may write the same file at the same time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/store/DrawStore.h"

struct sqlite3;

namespace k3::drawd {

class SqliteDrawStore final : public DrawStore {
 public:
  // Opens or creates the database; nullptr and `error` set when it cannot.
  static std::unique_ptr<SqliteDrawStore> open(const std::string& path, std::string& error);
  // Opens an existing database for reading only: it works on a read-only file or folder and
  // never changes the file.
  static std::unique_ptr<SqliteDrawStore> openReadOnly(const std::string& path, std::string& error);
  ~SqliteDrawStore() override;

  // A simulated draw never replaces a stored one; official and imported results do.
  bool put(const Draw& draw, DrawSource source) override;
  // All or nothing, in one transaction.
  bool putAll(const std::vector<Draw>& draws, DrawSource source) override;
  // Deletes one draw; false when it fails (a missing draw is no failure: check with find).
  bool remove(const std::string& prefix, int issue) override;

  std::vector<Draw> newest(int limit) override;  // newest first
  std::vector<Draw> all() override;              // oldest first
  std::optional<Draw> find(const std::string& prefix, int issue) override;
  std::int64_t count() override;

  // Changes whenever another connection commits: lets a running server see new results.
  std::int64_t dataVersion() override;

 private:
  explicit SqliteDrawStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool putOne(const Draw& draw, DrawSource source);
  std::vector<Draw> select(const char* sql, int limit);

  sqlite3* db_;
};

}  // namespace k3::drawd
