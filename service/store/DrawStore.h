#pragma once
// The draws in SQLite, keyed by (prefix, issue).  One store object belongs to one thread;
// other processes (the add and import commands) may write the same file at the same time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/draws/Draw.h"

struct sqlite3;

namespace k3::drawd {

enum class DrawSource { kSimulated, kOfficial, kImported };

class DrawStore {
 public:
  // Opens or creates the database; nullptr and `error` set when it cannot.
  static std::unique_ptr<DrawStore> open(const std::string& path, std::string& error);
  // Opens an existing database for reading only: it works on a read-only file or folder and
  // never changes the file.
  static std::unique_ptr<DrawStore> openReadOnly(const std::string& path, std::string& error);
  ~DrawStore();
  DrawStore(const DrawStore&) = delete;
  DrawStore& operator=(const DrawStore&) = delete;

  // A simulated draw never replaces a stored one; official and imported results do.
  bool put(const Draw& draw, DrawSource source);
  // All or nothing, in one transaction.
  bool putAll(const std::vector<Draw>& draws, DrawSource source);
  // Deletes one draw; false when it fails (a missing draw is no failure: check with find).
  bool remove(const std::string& prefix, int issue);

  std::vector<Draw> newest(int limit);  // newest first
  std::vector<Draw> all();              // oldest first
  std::optional<Draw> find(const std::string& prefix, int issue);
  std::int64_t count();

  // Changes whenever another connection commits: lets a running server see new results.
  std::int64_t dataVersion();

  const std::string& lastError() const { return lastError_; }

 private:
  explicit DrawStore(sqlite3* db) : db_(db) {}
  bool exec(const char* sql);
  bool putOne(const Draw& draw, DrawSource source);
  std::vector<Draw> select(const char* sql, int limit);

  sqlite3* db_;
  std::string lastError_;
};

}  // namespace k3::drawd
