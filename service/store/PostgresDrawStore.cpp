/*
 * Keeps the draws in a shared PostgreSQL table through one libpq connection that every public call
 * first checks with usable(), which reconnects after a doubling back-off once the connection is
 * gone. connect() builds the session in a fixed order: connection, then the schema (or a read-only
 * probe), then LISTEN on the change channel, then the feeder lock if one was asked for. Writes run
 * in explicit transactions, and reads turn the text results into Draws. check() is the one place
 * where a failed result is recorded in lastError_ and a broken connection is dropped, which is why
 * callers test conn_ before a ROLLBACK.
 */
#include "service/store/PostgresDrawStore.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>

namespace k3::drawd {
namespace {

using namespace std::chrono_literals;

// Reconnect waits double from this first value up to kMaxBackoff: 250, 500, 1000, 2000, then 4000
// ms for every later failure.
constexpr auto kFirstBackoff = std::chrono::milliseconds(250);
constexpr auto kMaxBackoff = std::chrono::milliseconds(4000);

// The advisory lock keys: one to make the schema once when several instances start together,
// one for the feeder.  The first number is "k3" in ASCII.
constexpr const char* kLockClass = "27443";
constexpr const char* kSchemaLock = "1";
constexpr const char* kFeederLock = "2";
// Must match the channel named in kSchema's trigger function, or LISTEN hears nothing.
constexpr const char* kChannel = "k3drawd_draws";

// The same table as the SQLite store's.  The prefix sorts as bytes whatever the database's
// collation, as it does in SQLite.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS draws ("
    " prefix TEXT COLLATE \"C\" NOT NULL,"
    " issue INTEGER NOT NULL CHECK (issue BETWEEN 1 AND 82),"
    " draw_time TEXT NOT NULL,"
    " dice1 INTEGER NOT NULL CHECK (dice1 BETWEEN 1 AND 6),"
    " dice2 INTEGER NOT NULL CHECK (dice2 BETWEEN 1 AND 6),"
    " dice3 INTEGER NOT NULL CHECK (dice3 BETWEEN 1 AND 6),"
    " source TEXT NOT NULL,"
    " PRIMARY KEY (prefix, issue));"
    "CREATE OR REPLACE FUNCTION k3drawd_draws_changed() RETURNS trigger LANGUAGE plpgsql AS"
    " $$BEGIN PERFORM pg_notify('k3drawd_draws', ''); RETURN NULL; END$$;"
    "CREATE OR REPLACE TRIGGER draws_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON draws"
    " FOR EACH STATEMENT EXECUTE FUNCTION k3drawd_draws_changed();";

// select() reads columns by position in this order: 0 prefix, 1 issue, 2 draw_time, 3 to 5 the
// dice.
constexpr const char* kColumns = "SELECT prefix, issue, draw_time, dice1, dice2, dice3 FROM draws";

// Lets Result free a PGresult with PQclear on every return path.
struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq's message on one line, as the log keeps one line per event.
std::string trimmed(const char* message) {
  // Runs of newlines, tabs and spaces become one space and leading ones are dropped; e.g. "ERROR:
  // bad\n" becomes "ERROR: bad" once the trailing space is popped below. A null message gives an
  // empty string.
  std::string text;
  for (const char* c = message ? message : ""; *c; ++c) {
    const bool space = *c == '\n' || *c == '\t' || *c == ' ';
    if (space && (text.empty() || text.back() == ' ')) continue;
    text += space ? ' ' : *c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string hostName() {
  char name[256] = "";
  // The buffer is zeroed and gethostname gets one byte less, so the last byte stays a terminator
  // even when a long name is cut; on failure the name shown is "?".
  if (::gethostname(name, sizeof name - 1) != 0) return "?";
  return name;
}

// Every parameter goes as text, with its type left to the server and the result in text form; the
// pointers stay valid because params outlives the call.
Result execParams(PGconn* conn, const char* sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const std::string& param : params) values.push_back(param.c_str());
  return Result(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

}  // namespace

// conn_ stays null until open() calls connect().
PostgresDrawStore::PostgresDrawStore(std::string uri, bool readOnly)
    : uri_(std::move(uri)), readOnly_(readOnly), backoff_(kFirstBackoff) {}

PostgresDrawStore::~PostgresDrawStore() { PQfinish(conn_); }

std::unique_ptr<PostgresDrawStore> PostgresDrawStore::open(const std::string& uri, bool readOnly,
                                                           std::string& error) {
  // The constructor is private, so open() is the only way to get a store, and a store it returns
  // has already connected once.
  std::unique_ptr<PostgresDrawStore> store(new PostgresDrawStore(uri, readOnly));
  if (!store->connect(error)) return nullptr;
  // The data version is 1 after the first connection, and usable() raises it again on every
  // reconnect.
  ++store->version_;
  return store;
}

// The old connection is closed first, and its session-level feeder lock goes with it, which is why
// holdsFeederLock_ is cleared here.
bool PostgresDrawStore::connect(std::string& error) {
  PQfinish(conn_);
  conn_ = nullptr;
  holdsFeederLock_ = false;
  // What the URI leaves out comes from the PG* variables and libpq's defaults; the URI's own
  // settings win over these.  A server that went away unannounced is noticed within half a
  // minute rather than when the system gives up on the socket.
  const char* keywords[] = {"connect_timeout", "keepalives_idle", "keepalives_interval", "keepalives_count",
                            "fallback_application_name", "dbname", nullptr};
  const char* values[] = {"5", "10", "5", "3", "k3drawd", uri_.c_str(), nullptr};
  // Passing 1 makes libpq read the dbname value as a whole connection string or URI.
  conn_ = PQconnectdbParams(keywords, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    error = "cannot connect to PostgreSQL: " + trimmed(conn_ ? PQerrorMessage(conn_) : "out of memory");
    PQfinish(conn_);
    conn_ = nullptr;
    return false;
  }
  // The schema's "already exists" notices are no news.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // A read-only store never makes the schema: it turns the session read-only and checks, with a
  // query that returns no rows, that the table and its columns are there.
  if (readOnly_) {
    if (!exec("SET default_transaction_read_only = on")) {
      error = "cannot use PostgreSQL database: " + lastError_;
      return false;
    }
    Result probe(PQexec(conn_, (std::string(kColumns) + " LIMIT 0").c_str()));
    if (PQresultStatus(probe.get()) != PGRES_TUPLES_OK) {
      error = "cannot read PostgreSQL database: " + trimmed(PQresultErrorMessage(probe.get()));
      return false;
    }
  } else {
    // Several instances starting at once must not race to make the same table.
    const std::string schema = std::string("BEGIN; SELECT pg_advisory_xact_lock(") + kLockClass + ", " + kSchemaLock +
                               "); " + kSchema + " COMMIT;";
    // The whole script goes in one PQexec, so exec sees the status of its last command; on failure
    // the open transaction is rolled back, which also ends the transaction-level lock.
    if (!exec(schema.c_str())) {
      exec("ROLLBACK");
      error = "cannot use PostgreSQL database: " + lastError_;
      return false;
    }
  }
  // LISTEN comes after the schema so that the trigger exists; notifications then arrive on this
  // connection and dataVersion() counts them.
  if (!exec((std::string("LISTEN ") + kChannel).c_str())) {
    error = "cannot use PostgreSQL database: " + lastError_;
    return false;
  }
  if (wantsFeederLock_) {
    // Connected all the same: simulated draws wait until the lock is this store's again.
    std::string lockError;
    // A refused lock does not fail the connection: holdsFeederLock_ stays false, and putAll()
    // tries again before each simulated write.
    lockFeeder(lockError);
  }
  return true;
}

// Connected, or connected again now that the back-off has passed.
bool PostgresDrawStore::usable() {
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
  const auto now = std::chrono::steady_clock::now();
  // Inside the back-off window, calls fail at once without touching the network, and lastError_
  // keeps the reason for the last failure.
  if (now < nextAttempt_) return false;
  std::string error;
  if (connect(error)) {
    backoff_ = kFirstBackoff;
    ++version_;  // what changed meanwhile is read again
    lastError_.clear();
    return true;
  }
  lastError_ = error;
  nextAttempt_ = now + backoff_;
  // Example: after failed waits of 250 and 500 ms, the next wait is 1000 ms, never more than 4000
  // ms; a success resets it to 250.
  backoff_ = std::min<std::chrono::milliseconds>(backoff_ * 2, kMaxBackoff);
  return false;
}

// The wait before the next reconnect is the current back-off, which this does not double.
void PostgresDrawStore::dropConnection(const std::string& why) {
  PQfinish(conn_);
  conn_ = nullptr;
  holdsFeederLock_ = false;
  lastError_ = why;
  nextAttempt_ = std::chrono::steady_clock::now() + backoff_;
}

// True when the result has the expected status; otherwise the error is kept, and a broken
// connection is dropped so that the next use makes a new one.
bool PostgresDrawStore::check(PGresult* result, int expected) {
  // When libpq returns no result at all, the connection's message is used; an empty result message
  // also falls back to it.
  if (PQresultStatus(result) == expected) return true;
  const std::string error = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
  lastError_ = error.empty() ? trimmed(PQerrorMessage(conn_)) : error;
  // Because of this drop, conn_ can be null after any failed call.
  if (PQstatus(conn_) != CONNECTION_OK) dropConnection(lastError_);
  return false;
}

bool PostgresDrawStore::exec(const char* sql) {
  Result result(PQexec(conn_, sql));
  // A script of several commands reports its last one.
  const auto status = PQresultStatus(result.get());
  // A trailing SELECT reports TUPLES_OK, so that status counts as success along with COMMAND_OK.
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  return check(result.get(), PGRES_COMMAND_OK);
}

bool PostgresDrawStore::putOne(const Draw& draw, DrawSource source) {
  // Simulated draws only fill empty (prefix, issue) slots; any other source overwrites every field
  // of an existing row, its source included.
  const char* sql = source == DrawSource::kSimulated
                        ? "INSERT INTO draws VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING"
                        : "INSERT INTO draws VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (prefix, issue) DO UPDATE"
                          " SET draw_time = EXCLUDED.draw_time, dice1 = EXCLUDED.dice1, dice2 = EXCLUDED.dice2,"
                          " dice3 = EXCLUDED.dice3, source = EXCLUDED.source";
  Result result = execParams(conn_, sql,
                             {draw.prefix, std::to_string(draw.issue), draw.drawTime, std::to_string(draw.dice[0]),
                              std::to_string(draw.dice[1]), std::to_string(draw.dice[2]), drawSourceName(source)});
  return check(result.get(), PGRES_COMMAND_OK);
}

// Goes through putAll, so even a single draw gets the reconnect, the feeder-lock check and a
// transaction.
bool PostgresDrawStore::put(const Draw& draw, DrawSource source) { return putAll({draw}, source); }

bool PostgresDrawStore::putAll(const std::vector<Draw>& draws, DrawSource source) {
  if (!usable()) return false;
  // Only simulated writes need the lock. When a reconnect lost it, it is tried again here, and a
  // refusal fails the whole batch before anything is written.
  if (source == DrawSource::kSimulated && wantsFeederLock_ && !holdsFeederLock_) {
    std::string error;
    if (!lockFeeder(error)) {
      lastError_ = error;
      return false;
    }
  }
  // An empty batch commits an empty transaction and returns true.
  if (!exec("BEGIN")) return false;
  for (const Draw& draw : draws) {
    if (!putOne(draw, source)) {
      // The error is saved because the ROLLBACK's exec can overwrite lastError_; conn_ is tested
      // because check() may have dropped the connection.
      const std::string error = lastError_;
      if (conn_) exec("ROLLBACK");
      lastError_ = error;
      return false;
    }
  }
  if (exec("COMMIT")) return true;
  const std::string error = lastError_;
  if (conn_) exec("ROLLBACK");
  lastError_ = error;
  return false;
}

bool PostgresDrawStore::remove(const std::string& prefix, int issue) {
  if (!usable()) return false;
  // Deleting a missing row succeeds too, with the same COMMAND_OK status.
  Result result = execParams(conn_, "DELETE FROM draws WHERE prefix = $1 AND issue = $2", {prefix, std::to_string(issue)});
  return check(result.get(), PGRES_COMMAND_OK);
}

std::vector<Draw> PostgresDrawStore::select(const char* sql, const std::vector<std::string>& params) {
  std::vector<Draw> draws;
  // On failure the result is empty, the same as for an empty table; lastError_ tells the two
  // apart, since a success clears it.
  if (!usable()) return draws;
  Result result = execParams(conn_, sql, params);
  if (!check(result.get(), PGRES_TUPLES_OK)) return draws;
  lastError_.clear();
  const int rows = PQntuples(result.get());
  draws.reserve(static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    Draw draw;
    draw.prefix = PQgetvalue(result.get(), row, 0);
    // The result holds text, so atoi parses it; the table's CHECK constraints keep issue and dice
    // in range.
    draw.issue = std::atoi(PQgetvalue(result.get(), row, 1));
    draw.drawTime = PQgetvalue(result.get(), row, 2);
    for (int i = 0; i < 3; ++i) draw.dice[i] = std::atoi(PQgetvalue(result.get(), row, 3 + i));
    draws.push_back(std::move(draw));
  }
  return draws;
}

std::vector<Draw> PostgresDrawStore::newest(int limit) {
  // Newest first: prefix sorts bytewise under the "C" collation, then issue descends within a
  // prefix; e.g. limit 3 gives the last three issues of the latest prefix, spilling into the
  // previous prefix when it has fewer.
  return select((std::string(kColumns) + " ORDER BY prefix DESC, issue DESC LIMIT $1").c_str(),
                {std::to_string(limit)});
}

std::vector<Draw> PostgresDrawStore::all() {
  return select((std::string(kColumns) + " ORDER BY prefix, issue").c_str(), {});
}

std::optional<Draw> PostgresDrawStore::find(const std::string& prefix, int issue) {
  auto found = select((std::string(kColumns) + " WHERE prefix = $1 AND issue = $2").c_str(),
                      {prefix, std::to_string(issue)});
  // The primary key allows at most one row, so the front is the only one.
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::int64_t PostgresDrawStore::count() {
  if (!usable()) return 0;
  Result result(PQexec(conn_, "SELECT count(*) FROM draws"));
  if (!check(result.get(), PGRES_TUPLES_OK)) return 0;
  // count(*) comes back as text; 0 also means failure, with lastError_ set.
  return std::atoll(PQgetvalue(result.get(), 0, 0));
}

std::int64_t PostgresDrawStore::dataVersion() {
  if (!usable()) return -1;
  // PQconsumeInput reads whatever the server has sent without waiting, which is how notifications
  // reach PQnotifies; a failure here means the connection is gone.
  if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK) {
    dropConnection(trimmed(PQerrorMessage(conn_)));
    return -1;
  }
  bool changed = false;
  // Any number of queued notifications raise the version by one: three commits since the last call
  // still give version_ + 1, which is enough to show a change.
  while (PGnotify* notify = PQnotifies(conn_)) {
    PQfreemem(notify);
    changed = true;
  }
  if (changed) ++version_;
  return version_;
}

bool PostgresDrawStore::takeFeederLock(std::string& error) {
  // The wish is recorded first, so that while the connection is down, connect() takes the lock on
  // its next success.
  wantsFeederLock_ = true;
  if (!usable()) {
    error = lastError_;
    return false;
  }
  return lockFeeder(error);
}

bool PostgresDrawStore::lockFeeder(std::string& error) {
  // pg_try_advisory_lock answers at once instead of waiting; the two keys go as text and the
  // server reads them as integers. The lock belongs to the session and outlives any transaction.
  Result result = execParams(conn_, "SELECT pg_try_advisory_lock($1, $2)", {kLockClass, kFeederLock});
  if (!check(result.get(), PGRES_TUPLES_OK)) {
    error = "cannot take the feeder lock: " + lastError_;
    return false;
  }
  // libpq gives booleans in text form, "t" for true.
  if (std::string(PQgetvalue(result.get(), 0, 0)) != "t") {
    error = "another k3drawd (" + feederHolder() +
            ") already makes simulated draws for this PostgreSQL database; two would write different dice for the "
            "same issues.  Stop it, or start this one with --no-simulate to serve the same draws";
    return false;
  }
  // The holder's name, for the message of the next one that tries.
  const std::string name = "k3drawd feeder on " + hostName() + ", process " + std::to_string(::getpid());
  // false makes the setting last for the session rather than the transaction; its failure is only
  // recorded, as the lock is already held.
  Result named = execParams(conn_, "SELECT set_config('application_name', $1, false)", {name});
  check(named.get(), PGRES_TUPLES_OK);
  holdsFeederLock_ = true;
  return true;
}

// The session holding the feeder lock as the database sees it.
std::string PostgresDrawStore::feederHolder() {
  // A two-key advisory lock shows the first key as classid, the second as objid and 2 as objsubid;
  // the database filter keeps a lock with the same keys in another database from being named.
  Result result = execParams(conn_,
                             "SELECT a.application_name, coalesce(host(a.client_addr), 'a local socket'), a.pid"
                             " FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                             " WHERE l.locktype = 'advisory' AND l.granted AND l.classid = $1 AND l.objid = $2"
                             " AND l.objsubid = 2"
                             " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())",
                             {kLockClass, kFeederLock});
  // There is no row when the holder let go between the lock attempt and this query.
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) == 0) return "holder unknown";
  std::string name = PQgetvalue(result.get(), 0, 0);
  if (name.empty()) name = "a session";
  return name + ", connected from " + PQgetvalue(result.get(), 0, 1) + ", server process " +
         PQgetvalue(result.get(), 0, 2);
}

}  // namespace k3::drawd
