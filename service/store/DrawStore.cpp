/*
 * Chooses the store from the location text. A PostgreSQL URI opens the PostgreSQL store; anything
 * else is a SQLite path. Text that looks like a PostgreSQL URI but is not one gets an error in
 * both open and openReadOnly, before it can become a SQLite file name. Also names draw sources and
 * strips the password from URIs for logs.
 */
#include "service/store/DrawStore.h"

#include <cctype>

#include "service/store/PostgresDrawStore.h"
#include "service/store/SqliteDrawStore.h"

namespace k3::drawd {

const char* drawSourceName(DrawSource source) {
  switch (source) {
    case DrawSource::kSimulated:
      return "simulated";
    case DrawSource::kOfficial:
      return "official";
    case DrawSource::kImported:
      return "imported";
  }
  // Reached only by a value outside the three enumerators.
  return "official";
}

bool DrawStore::isPostgresUri(const std::string& location) {
  return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

namespace {

// "postgresql:", "postgres:/db", "PostgreSQL://…": meant as a PostgreSQL URI but not one libpq
// reads.  Taken as a path, each would quietly become a new SQLite file of that name.
bool isMistypedPostgresUri(const std::string& location) {
  // The scheme is the text before the first ':', lowercased; without any ':' the check below
  // rejects it.
  std::string scheme;
  for (const char c : location.substr(0, location.find(':')))
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return location.find(':') != std::string::npos && (scheme == "postgresql" || scheme == "postgres") &&
         !DrawStore::isPostgresUri(location);
}

std::string mistypedUriError(const std::string& location) {
  return "\"" + location +
         "\" is not a PostgreSQL URI: write postgresql://USER@HOST:PORT/DBNAME (for a SQLite file of that name, write "
         "./" +
         location + ")";
}

}  // namespace

std::string DrawStore::displayName(const std::string& location) {
  if (!isPostgresUri(location)) return location;
  const auto start = location.find("://") + 3;
  const auto end = location.find_first_of("/?", start);
  // The search stops at the path or query, so an '@' there is ignored.
  const auto at = location.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at == std::string::npos || at < start) return location;
  const auto colon = location.find(':', start);
  // A colon after the '@' belongs to the port, as in "u@h:5432": there is no password, so the
  // location is returned unchanged.
  if (colon == std::string::npos || colon > at) return location;
  return location.substr(0, colon) + location.substr(at);
}

std::unique_ptr<DrawStore> DrawStore::open(const std::string& location, std::string& error) {
  if (isMistypedPostgresUri(location)) {
    error = mistypedUriError(location);
    return nullptr;
  }
  if (isPostgresUri(location)) return PostgresDrawStore::open(location, false, error);
  return SqliteDrawStore::open(location, error);
}

std::unique_ptr<DrawStore> DrawStore::openReadOnly(const std::string& location, std::string& error) {
  if (isMistypedPostgresUri(location)) {
    error = mistypedUriError(location);
    return nullptr;
  }
  if (isPostgresUri(location)) return PostgresDrawStore::open(location, true, error);
  return SqliteDrawStore::openReadOnly(location, error);
}

}  // namespace k3::drawd
