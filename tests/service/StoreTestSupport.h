#pragma once
// The store tests run on both stores: a SQLite file in a temporary folder, and the throwaway
// PostgreSQL cluster that the test command starts (postgres_cluster.sh), whose database's URI
// is in the file K3_TEST_POSTGRES_URI_FILE names.  Each test starts from an empty database.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "service/store/DrawStore.h"
#include "tests/service/ServiceTestSupport.h"

namespace k3::drawd::test {

enum class StoreKind { kSqlite, kPostgres };

inline std::string storeKindName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::kSqlite ? "Sqlite" : "Postgres";
}

// The test cluster's database, "" (and the test failed) when there is none.
inline std::string testPostgresUri() {
  const char* file = std::getenv("K3_TEST_POSTGRES_URI_FILE");
  std::string uri;
  if (file) {
    std::ifstream in(file);
    std::getline(in, uri);
  }
  if (uri.empty()) {
    ADD_FAILURE() << "no PostgreSQL for the tests: run them through ctest, which starts one "
                     "(K3_TEST_POSTGRES_URI_FILE names the file with its URI)";
  }
  return uri;
}

// Runs SQL on the test database as an outside session.
inline bool runPostgres(const std::string& uri, const std::string& sql, std::string* error = nullptr) {
  PGconn* conn = PQconnectdb(uri.c_str());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(conn, sql.c_str());
    ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
  }
  if (!ok && error) *error = PQerrorMessage(conn);
  PQfinish(conn);
  return ok;
}

// One test's store: `location` is what --db takes.
class TestStore {
 public:
  TestStore(StoreKind kind, const TempDir& dir) : kind_(kind) {
    if (kind == StoreKind::kSqlite) {
      location_ = dir.file("draws.db");
      return;
    }
    location_ = testPostgresUri();
    std::string error;
    if (!location_.empty() &&
        !runPostgres(location_,
                     "DROP TABLE IF EXISTS draws; DROP FUNCTION IF EXISTS k3drawd_draws_changed();"
                     "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                     " WHERE datname = current_database() AND pid <> pg_backend_pid()",
                     &error)) {
      ADD_FAILURE() << "cannot empty the test database: " << error;
    }
  }
  const std::string& location() const { return location_; }
  StoreKind kind() const { return kind_; }

  std::unique_ptr<DrawStore> open() const {
    std::string error;
    auto store = DrawStore::open(location_, error);
    EXPECT_TRUE(store) << error;
    return store;
  }

 private:
  StoreKind kind_;
  std::string location_;
};

}  // namespace k3::drawd::test
