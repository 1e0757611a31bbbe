#pragma once
// The draws, keyed by (prefix, issue), behind one interface over two stores: a SQLite file
// for one machine, or a PostgreSQL database that instances on several machines share.  One
// store object belongs to one thread; other processes (the add and import commands, other
// instances) may write the same store at the same time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/draws/Draw.h"

namespace k3::drawd {

enum class DrawSource { kSimulated, kOfficial, kImported };
// The word each store keeps in its source column.
const char* drawSourceName(DrawSource source);

class DrawStore {
 public:
  // A "postgresql://" or "postgres://" URI names a PostgreSQL database (what it leaves out
  // comes from the PG* environment variables); anything else is the path of a SQLite file.
  static bool isPostgresUri(const std::string& location);
  // The location as logs show it: a URI without its password.
  static std::string displayName(const std::string& location);
  // Opens or creates the store; nullptr and `error` set when it cannot.
  static std::unique_ptr<DrawStore> open(const std::string& location, std::string& error);
  // Opens an existing store for reading only; it never changes the store.
  static std::unique_ptr<DrawStore> openReadOnly(const std::string& location, std::string& error);

  virtual ~DrawStore() = default;
  DrawStore(const DrawStore&) = delete;
  DrawStore& operator=(const DrawStore&) = delete;

  // A simulated draw never replaces a stored one; official and imported results do.
  virtual bool put(const Draw& draw, DrawSource source) = 0;
  // All or nothing, in one transaction.
  virtual bool putAll(const std::vector<Draw>& draws, DrawSource source) = 0;
  // Deletes one draw; false when it fails (a missing draw is no failure: check with find).
  virtual bool remove(const std::string& prefix, int issue) = 0;

  // A read that fails gives nothing and sets lastError; one that succeeds clears it.
  virtual std::vector<Draw> newest(int limit) = 0;  // newest first
  virtual std::vector<Draw> all() = 0;              // oldest first
  virtual std::optional<Draw> find(const std::string& prefix, int issue) = 0;
  virtual std::int64_t count() = 0;

  // Changes whenever another writer commits: lets a running server see new results.  -1
  // while the store cannot be reached.
  virtual std::int64_t dataVersion() = 0;

  const std::string& lastError() const { return lastError_; }

 protected:
  DrawStore() = default;
  std::string lastError_;
};

}  // namespace k3::drawd
