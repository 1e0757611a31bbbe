#pragma once
// The running service wired from a checked configuration: the call key secret, the listening
// sockets, the feeder lock, the database and the draw feed.  Each step that can fail comes
// before the database is touched, so that a server that cannot run leaves no simulated draws.
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "service/protocol/CallKeys.h"
#include "service/draws/DrawFeed.h"
#include "service/DrawService.h"
#include "service/draws/DrawSnapshot.h"
#include "service/store/DrawStore.h"
#include "service/store/FeederLock.h"
#include "service/http/HttpServer.h"
#include "service/ServeConfig.h"
#include "service/ServiceLog.h"

namespace k3::drawd {

class DrawServer {
 public:
  // nullptr with the reason on `err` when a step fails.
  static std::unique_ptr<DrawServer> build(const ServeConfig& config, ServiceLog& log, std::ostream& err);
  DrawServer(const DrawServer&) = delete;
  DrawServer& operator=(const DrawServer&) = delete;

  // Serves until `waitForShutdown` returns; the process exit code.
  int run(const std::function<void()>& waitForShutdown, std::ostream& err);

 private:
  struct KeySecret {
    std::string secret;
    bool created = false;  // the file was missing and is now made
    std::string warning;
  };
  static std::optional<KeySecret> loadKeySecret(const ServeConfig& config, std::ostream& err);
  DrawServer(const ServeConfig& config, KeySecret secret, ServiceLog& log);

  bool listenOnAll(std::ostream& err);
  bool takeFeederLock(std::ostream& err);
  bool openDatabase(std::ostream& err);
  bool prepareFeed(std::ostream& err);
  void logStarted();

  const ServeConfig config_;
  ServiceLog& log_;
  const bool secretCreated_;
  const std::string secretWarning_;
  DrawBoard board_;
  CallKeys keys_;
  DrawService service_;
  HttpServer server_;
  std::unique_ptr<FeederLock> feederLock_;
  std::unique_ptr<DrawStore> store_;
  std::unique_ptr<DrawFeed> feed_;
};

}  // namespace k3::drawd
