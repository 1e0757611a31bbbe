#pragma once
// The draws in a PostgreSQL database that serving instances on several machines share.  Every
// change to the table is announced on a channel (by a trigger, so that any writer announces
// it), and an instance counts the announcements as its data version.  A lost connection is
// made again on the next use once its back-off has passed; until then every call fails
// quickly and `dataVersion` is -1, so a server keeps what it has.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "service/store/DrawStore.h"

struct pg_conn;
struct pg_result;

namespace k3::drawd {

class PostgresDrawStore final : public DrawStore {
 public:
  // Connects and makes the schema (or, read-only, checks that it is there).
  static std::unique_ptr<PostgresDrawStore> open(const std::string& uri, bool readOnly, std::string& error);
  ~PostgresDrawStore() override;

  bool put(const Draw& draw, DrawSource source) override;
  bool putAll(const std::vector<Draw>& draws, DrawSource source) override;
  bool remove(const std::string& prefix, int issue) override;
  std::vector<Draw> newest(int limit) override;
  std::vector<Draw> all() override;
  std::optional<Draw> find(const std::string& prefix, int issue) override;
  std::int64_t count() override;
  std::int64_t dataVersion() override;

  // One feeder per database: a session-level advisory lock, taken again after every reconnect.
  // False with the holder named in `error` when another session has it.  Simulated draws are
  // refused while this store should hold the lock and does not.
  bool takeFeederLock(std::string& error);

 private:
  PostgresDrawStore(std::string uri, bool readOnly);
  bool connect(std::string& error);
  bool usable();
  void dropConnection(const std::string& why);
  bool check(pg_result* result, int expected);
  bool putOne(const Draw& draw, DrawSource source);
  bool exec(const char* sql);
  bool lockFeeder(std::string& error);
  std::string feederHolder();
  std::vector<Draw> select(const char* sql, const std::vector<std::string>& params);

  const std::string uri_;
  const bool readOnly_;
  pg_conn* conn_ = nullptr;
  std::int64_t version_ = 0;
  bool wantsFeederLock_ = false;
  bool holdsFeederLock_ = false;
  std::chrono::steady_clock::time_point nextAttempt_{};
  std::chrono::milliseconds backoff_;
};

}  // namespace k3::drawd
