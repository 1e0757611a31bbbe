/*
 * Stores draws in one SQLite file, opened read-write in WAL mode with the schema made on open, or
 * read-only with a fallback for folders where SQLite cannot make its index file. Every call
 * prepares a fresh statement through the Statement owner, binds its values and steps it, and
 * failures are recorded in lastError_. put writes in autocommit mode, putAll runs the same putOne
 * inside one transaction, and every select reads rows with readDraw in the column order its SQL
 * lists.
 */
#include "service/store/SqliteDrawStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace k3::drawd {
namespace {

// WITHOUT ROWID makes (prefix, issue) the table's own key rather than an index beside a hidden
// rowid.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS draws ("
    " prefix TEXT NOT NULL,"
    " issue INTEGER NOT NULL CHECK (issue BETWEEN 1 AND 82),"
    " draw_time TEXT NOT NULL,"
    " dice1 INTEGER NOT NULL CHECK (dice1 BETWEEN 1 AND 6),"
    " dice2 INTEGER NOT NULL CHECK (dice2 BETWEEN 1 AND 6),"
    " dice3 INTEGER NOT NULL CHECK (dice3 BETWEEN 1 AND 6),"
    " source TEXT NOT NULL,"
    " PRIMARY KEY (prefix, issue)) WITHOUT ROWID";

// Owns one prepared statement.
class Statement {
 public:
  // A failed prepare leaves stmt_ null, which operator bool reports; finalizing null does nothing,
  // so the destructor needs no test.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  // A NULL column gives an empty string instead of a null pointer.
  return text ? reinterpret_cast<const char*>(text) : "";
}

// The row of a SELECT of prefix, issue, draw_time, dice1, dice2, dice3.
Draw readDraw(sqlite3_stmt* stmt) {
  Draw draw;
  draw.prefix = columnText(stmt, 0);
  draw.issue = sqlite3_column_int(stmt, 1);
  draw.drawTime = columnText(stmt, 2);
  for (int i = 0; i < 3; ++i) draw.dice[i] = sqlite3_column_int(stmt, 3 + i);
  return draw;
}

// A file name as the path of a "file:" URI.
std::string uriPath(const std::string& path) {
  std::string out;
  for (char c : path) {
    // Only these three would be read as an escape, a query or a fragment; e.g. "a#b" becomes
    // "a%23b", while other bytes, slashes included, pass unchanged.
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      out += '%';
      out += kDigits[static_cast<unsigned char>(c) >> 4];
      out += kDigits[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<SqliteDrawStore> SqliteDrawStore::open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  // FULLMUTEX serializes use of the one connection across threads.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "cannot open database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // A running server and an operator's add command share the file.
  sqlite3_busy_timeout(db, 5000);
  std::unique_ptr<SqliteDrawStore> store(new SqliteDrawStore(db));
  // WAL lets readers go on while another process writes; if either step fails, the store's
  // destructor closes the file.
  if (!store->exec("PRAGMA journal_mode=WAL") || !store->exec(kSchema)) {
    error = "cannot use database " + path + ": " + store->lastError_;
    return nullptr;
  }
  return store;
}

std::unique_ptr<SqliteDrawStore> SqliteDrawStore::openReadOnly(const std::string& path, std::string& error) {
  std::string lastError;
  // One way of opening: on failure it leaves the reason in lastError and returns null, with the
  // handle closed on every failure path.
  const auto openAs = [&](const std::string& name, int flags) -> std::unique_ptr<SqliteDrawStore> {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | flags, nullptr) !=
        SQLITE_OK) {
      lastError = db ? sqlite3_errmsg(db) : "out of memory";
      sqlite3_close(db);
      return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<SqliteDrawStore> store(new SqliteDrawStore(db));
    // Reading the schema reads the write-ahead log too, and shows whether the file is a
    // database of draws at all.
    Statement probe(db, "SELECT prefix, issue, draw_time, dice1, dice2, dice3 FROM draws LIMIT 0");
    if (probe) return store;
    lastError = sqlite3_errmsg(db);
    return nullptr;
  };
  // The plain read-only open comes first; it works when the index can be made or already exists.
  if (auto store = openAs(path, 0)) return store;

  // Reading a write-ahead log takes its shared-memory index beside it, which a read-only
  // folder cannot hold when it is missing.  "immutable" reads without one, but it ignores the
  // log, and committed draws may still be only there: without a log to lose it is the second
  // try, with one the export fails rather than leave draws out.
  const std::string log = path + "-wal";
  struct stat info {};
  const bool logPresent = ::stat(log.c_str(), &info) == 0;
  // ENOENT means there is no log; any other stat failure leaves it unknown whether draws would be
  // lost, so the open stops.
  if (!logPresent && errno != ENOENT) {
    error =
        "cannot read database " + path + ": cannot look for its write-ahead log " + log + ": " + std::strerror(errno);
    return nullptr;
  }
  // The checks go from the log to its index and report the first that fails, using the effective
  // user's rights; if all pass, the first open's own error is shown.
  if (logPresent && info.st_size > 0) {  // an empty log holds nothing
    const std::string index = path + "-shm";
    std::string why;
    if (::faccessat(AT_FDCWD, log.c_str(), R_OK, AT_EACCESS) != 0) {
      why = "this user may not read it";
    } else if (::faccessat(AT_FDCWD, index.c_str(), F_OK, AT_EACCESS) != 0) {
      why = "reading it needs the index " + index + ", which cannot be made in that folder";
    } else if (::faccessat(AT_FDCWD, index.c_str(), R_OK, AT_EACCESS) != 0) {
      why = "this user may not read its index " + index;
    } else {
      why = lastError;
    }
    error = "cannot read database " + path + ": its write-ahead log " + log +
            " holds changes that may not be in the database file yet, and " + why +
            " (export as the database's owner, or copy the database with its log to a folder you may write)";
    return nullptr;
  }
  // Reached only with no log or an empty one, where reading without the log misses nothing;
  // SQLITE_OPEN_URI makes the name read as a URI.
  if (auto store = openAs("file:" + uriPath(path) + "?immutable=1", SQLITE_OPEN_URI)) return store;
  error = "cannot read database " + path + ": " + lastError;
  return nullptr;
}

SqliteDrawStore::~SqliteDrawStore() { sqlite3_close(db_); }

bool SqliteDrawStore::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // sqlite3_exec's message belongs to the caller and is freed after copying; without one, the
  // connection's message is used.
  lastError_ = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

bool SqliteDrawStore::putOne(const Draw& draw, DrawSource source) {
  // INSERT OR REPLACE deletes a clashing row and inserts the new one, so official and imported
  // results win; DO NOTHING leaves any stored draw alone.
  const char* sql = source == DrawSource::kSimulated
                        ? "INSERT INTO draws VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING"
                        : "INSERT OR REPLACE INTO draws VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
  Statement stmt(db_, sql);
  if (!stmt) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  // SQLITE_TRANSIENT makes SQLite copy the strings during the call.
  sqlite3_bind_text(stmt.get(), 1, draw.prefix.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt.get(), 2, draw.issue);
  sqlite3_bind_text(stmt.get(), 3, draw.drawTime.c_str(), -1, SQLITE_TRANSIENT);
  for (int i = 0; i < 3; ++i) sqlite3_bind_int(stmt.get(), 4 + i, draw.dice[i]);
  sqlite3_bind_text(stmt.get(), 7, drawSourceName(source), -1, SQLITE_STATIC);
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// In autocommit mode the single statement is its own transaction.
bool SqliteDrawStore::put(const Draw& draw, DrawSource source) { return putOne(draw, source); }

bool SqliteDrawStore::putAll(const std::vector<Draw>& draws, DrawSource source) {
  // IMMEDIATE takes the write lock at the start, so a busy file is waited on, up to the busy
  // timeout, before any row is written rather than failing halfway.
  if (!exec("BEGIN IMMEDIATE")) return false;
  for (const Draw& draw : draws) {
    if (!putOne(draw, source)) {
      // Saved because a failing ROLLBACK would overwrite lastError_.
      const std::string error = lastError_;
      exec("ROLLBACK");
      lastError_ = error;
      return false;
    }
  }
  if (exec("COMMIT")) return true;
  const std::string error = lastError_;
  exec("ROLLBACK");
  lastError_ = error;
  return false;
}

bool SqliteDrawStore::remove(const std::string& prefix, int issue) {
  Statement stmt(db_, "DELETE FROM draws WHERE prefix = ?1 AND issue = ?2");
  if (!stmt) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_bind_text(stmt.get(), 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt.get(), 2, issue);
  // DONE also when no row matched, so a missing draw is no failure.
  if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

std::vector<Draw> SqliteDrawStore::select(const char* sql, int limit) {
  std::vector<Draw> draws;
  // Cleared first, so lastError_ tells an empty result from a failed one.
  lastError_.clear();
  Statement stmt(db_, sql);
  if (!stmt) {
    lastError_ = sqlite3_errmsg(db_);
    return draws;
  }
  // A negative limit means the SQL has no parameter, as in all().
  if (limit >= 0) sqlite3_bind_int(stmt.get(), 1, limit);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) draws.push_back(readDraw(stmt.get()));
  // Rows read before an error are still returned, with lastError_ set.
  if (rc != SQLITE_DONE) lastError_ = sqlite3_errmsg(db_);
  return draws;
}

std::vector<Draw> SqliteDrawStore::newest(int limit) {
  return select(
      "SELECT prefix, issue, draw_time, dice1, dice2, dice3 FROM draws ORDER BY prefix DESC, issue DESC LIMIT ?1",
      limit);
}

std::vector<Draw> SqliteDrawStore::all() {
  return select("SELECT prefix, issue, draw_time, dice1, dice2, dice3 FROM draws ORDER BY prefix, issue", -1);
}

std::optional<Draw> SqliteDrawStore::find(const std::string& prefix, int issue) {
  lastError_.clear();
  Statement stmt(db_,
                 "SELECT prefix, issue, draw_time, dice1, dice2, dice3 FROM draws WHERE prefix = ?1 AND issue = ?2");
  if (!stmt) {
    lastError_ = sqlite3_errmsg(db_);
    return std::nullopt;
  }
  sqlite3_bind_text(stmt.get(), 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(stmt.get(), 2, issue);
  // Any step result other than a row, errors included, gives no draw.
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
  return readDraw(stmt.get());
}

std::int64_t SqliteDrawStore::count() {
  Statement stmt(db_, "SELECT COUNT(*) FROM draws");
  // 0 when the count cannot be run.
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return 0;
  return sqlite3_column_int64(stmt.get(), 0);
}

std::int64_t SqliteDrawStore::dataVersion() {
  Statement stmt(db_, "PRAGMA data_version");
  if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW) return -1;
  return sqlite3_column_int64(stmt.get(), 0);
}

}  // namespace k3::drawd
