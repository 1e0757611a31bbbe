#pragma once
// What `serve` runs with: its options checked, everything that can be checked without the
// network, the secret file or the database.
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "service/CommandOptions.h"
#include "service/draws/DrawFeed.h"
#include "service/http/HttpServer.h"
#include "service/protocol/ServiceSettings.h"

namespace k3::drawd {

// The desktop program's own fallback address, so that both work together out of the box.
inline constexpr const char* kDefaultListen = "127.0.0.1:19200";

struct ServeConfig {
  ServiceSettings settings;
  FeedOptions feed;
  ServerLimits limits;
  int threads = 1;
  std::vector<std::string> listen;  // at least one address
  std::string database;
  std::string keySecretFile;  // "" for a new secret per run
};

// nullopt with the reason on `err` when an operand or a value is wrong (a usage error).
std::optional<ServeConfig> validateServeArgs(const CommandArgs& args, std::ostream& err);

}  // namespace k3::drawd
