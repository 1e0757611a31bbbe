/*
 * Builds and runs the service in a fixed order. build loads the call key secret and constructs the
 * server. It then binds every listen address, takes the feeder lock, opens the store and prepares
 * the feed, and returns nullptr at the first step that fails. The constructor wires the HTTP
 * server with a factory that gives each connection its own DrawRequestHandler, which reads board_;
 * the feed fills that board. run starts the worker threads and the feed, blocks in
 * waitForShutdown, then stops the feed and after it the HTTP server.
 */
#include "service/DrawServer.h"

#include <ostream>

#include "service/DrawRequestHandler.h"
#include "service/protocol/KeySecretFile.h"
#include "service/store/PostgresDrawStore.h"
#include "service/UnixClock.h"

namespace k3::drawd {

// service_ is built from keys_ and the handler factory uses service_ and board_. This depends on
// the member order in the class, where board_ and keys_ come before service_ and server_.
DrawServer::DrawServer(const ServeConfig& config, KeySecret secret, ServiceLog& log)
    : config_(config),
      log_(log),
      secretCreated_(secret.created),
      secretWarning_(std::move(secret.warning)),
      keys_(std::move(secret.secret)),
      service_(config.settings, keys_),
      server_(
          config.limits, [this] { return std::make_unique<DrawRequestHandler>(service_, board_); },
          [this](const std::string& line) { log_(line); }) {}

std::unique_ptr<DrawServer> DrawServer::build(const ServeConfig& config, ServiceLog& log, std::ostream& err) {
  auto secret = loadKeySecret(config, err);
  if (!secret) return nullptr;
  std::unique_ptr<DrawServer> server(new DrawServer(config, std::move(*secret), log));
  // The || chain runs the steps in this order and skips the rest after the first failure. Each
  // step has already written its reason to `err`.
  if (!server->listenOnAll(err) || !server->takeFeederLock(err) || !server->openDatabase(err) ||
      !server->prepareFeed(err)) {
    return nullptr;
  }
  return server;
}

// A new secret per run unless the operator shares one through a file.
std::optional<DrawServer::KeySecret> DrawServer::loadKeySecret(const ServeConfig& config, std::ostream& err) {
  // A fresh secret is made first and used as it is when no --key-secret-file is given. With a
  // file, loadOrCreateKeySecret is given the secret, the created flag and the warning.
  KeySecret key;
  key.secret = makeKeySecret();
  std::string error;
  if (!config.keySecretFile.empty() &&
      !loadOrCreateKeySecret(config.keySecretFile, key.secret, key.created, key.warning, error)) {
    err << "k3drawd serve: --key-secret-file: " << error << "\n";
    return std::nullopt;
  }
  return key;
}

bool DrawServer::listenOnAll(std::ostream& err) {
  std::string error;
  // Binding stops at the first address that fails, and the server is discarded.
  for (const std::string& address : config_.listen) {
    if (!server_.listen(address, error)) {
      err << "k3drawd: " << error << "\n";
      return false;
    }
  }
  return true;
}

bool DrawServer::takeFeederLock(std::ostream& err) {
  // A PostgreSQL database's feeder lock is the database's own, taken once it is open.
  if (config_.feed.mode == SimulationMode::kOff || DrawStore::isPostgresUri(config_.database)) return true;
  std::string error;
  feederLock_ = FeederLock::acquire(config_.database, error);
  if (!feederLock_) err << "k3drawd serve: " << error << "\n";
  return feederLock_ != nullptr;
}

bool DrawServer::openDatabase(std::ostream& err) {
  std::string error;
  if (!DrawStore::isPostgresUri(config_.database)) {
    store_ = DrawStore::open(config_.database, error);
    if (!store_) err << "k3drawd: " << error << "\n";
    return store_ != nullptr;
  }
  auto store = PostgresDrawStore::open(config_.database, false, error);
  if (!store) {
    err << "k3drawd: " << error << "\n";
    return false;
  }
  // The PostgreSQL lock is taken only after the open succeeds and only when the feed simulates. If
  // it fails, store_ stays empty and the opened store is dropped.
  if (config_.feed.mode != SimulationMode::kOff && !store->takeFeederLock(error)) {
    err << "k3drawd serve: " << error << "\n";
    return false;
  }
  store_ = std::move(store);
  return true;
}

bool DrawServer::prepareFeed(std::ostream& err) {
  // The feed writes into store_ and board_. prepare runs at the current Unix time, before any
  // worker thread has started.
  feed_ = std::make_unique<DrawFeed>(*store_, board_, config_.feed, [this](const std::string& line) { log_(line); });
  std::string error;
  if (!feed_->prepare(unixNow(), error)) {
    err << "k3drawd: " << error << "\n";
    return false;
  }
  return true;
}

int DrawServer::run(const std::function<void()>& waitForShutdown, std::ostream& err) {
  std::string error;
  // If the threads cannot start, the feed is never started and the exit code is 1.
  if (!server_.start(config_.threads, error)) {
    err << "k3drawd: " << error << "\n";
    return 1;
  }
  feed_->start();
  logStarted();
  waitForShutdown();
  log_("shutting down");
  // The feed is stopped before the HTTP server.
  feed_->stop();
  server_.stop();
  return 0;
}

void DrawServer::logStarted() {
  if (secretCreated_) log_("made a new call key secret in " + config_.keySecretFile);
  if (!secretWarning_.empty()) log_("warning: " + secretWarning_);
  std::string listening;
  for (const std::string& address : server_.boundAddresses()) listening += " http://" + address + "/";
  const FeedOptions& feed = config_.feed;
  // The modes map to three wordings. For example, drawEverySeconds 30 gives "simulating a draw
  // every 30 s".
  const std::string mode = feed.mode == SimulationMode::kSchedule ? std::string("simulating the daily timetable")
                           : feed.mode == SimulationMode::kAccelerated
                               ? "simulating a draw every " + std::to_string(feed.drawEverySeconds) + " s"
                               : std::string("serving stored draws only");
  log_("listening on" + listening + " (" + mode + ", database " + DrawStore::displayName(config_.database) + ", " +
       std::to_string(config_.threads) + " threads)");
  // The default version comes from a default-constructed ServiceSettings. A release path combined
  // with that unchanged version triggers the note.
  const std::string defaultVersion = ServiceSettings{}.announcedVersion;
  if (!config_.settings.releasePath.empty() && config_.settings.announcedVersion == defaultVersion) {
    log_("note: --release is offered only to programs older than --announce-version (" + defaultVersion + ")");
  }
}

}  // namespace k3::drawd
