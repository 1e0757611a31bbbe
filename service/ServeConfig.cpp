/*
 * Turns the parsed `serve` arguments into a ServeConfig, or writes the first usage error to `err`
 * and gives nullopt. validateServeArgs rejects stray operands, then runs checkSettings, checkFeed
 * and checkServer in that order and stops at the first failure, so at most one message is written.
 * checkSettings also requires a given release file to have a `.sig` file beside it that parses,
 * names the announced version, and matches the file's length and SHA-256. The database path and
 * the secret file are filled in last.
 */
#include "service/ServeConfig.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "updater/ReleaseSignature.h"

namespace k3::drawd {
namespace {

// Gives nullopt when the file cannot be opened or a read fails; an empty file gives an empty
// string, not nullopt.
std::optional<std::string> readWhole(const std::string& path) {
  // Binary mode, so the bytes hashed later are exactly the bytes on disk.
  std::ifstream input(path, std::ios::binary);
  if (!input) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (input.bad()) return std::nullopt;
  return bytes;
}

// Every updater refuses a release without the publisher's signature of this file as this
// version: such a release is a mistake to report now, not at every client.  The key is the
// publisher's to check (k3sign verify); the service holds none.
bool checkReleaseSignature(const ServiceSettings& settings, std::ostream& err) {
  const std::string& release = settings.releasePath;
  const std::string signaturePath = release + ".sig";
  // Every failure below ends with this same re-signing hint, built from the announced version and
  // the release path.
  const std::string signAgain =
      "sign it with: k3sign sign --key PRIVATE-KEY-FILE --version " + settings.announcedVersion + " " + release + "\n";
  const auto text = readWhole(signaturePath);
  if (!text) {
    err << "k3drawd serve: --release " << release << " has no signature " << signaturePath << " beside it; "
        << signAgain;
    return false;
  }
  const auto signature = readReleaseSignature(*text);
  if (!signature) {
    err << "k3drawd serve: " << signaturePath << " is no release signature; " << signAgain;
    return false;
  }
  if (signature->statement.version != settings.announcedVersion) {
    err << "k3drawd serve: " << signaturePath << " signs version " << signature->statement.version
        << ", not --announce-version " << settings.announcedVersion << "; " << signAgain;
    return false;
  }
  const auto bytes = readWhole(release);
  // When the release cannot be read, `digest` stays empty, and that counts as a mismatch below.
  const auto digest = bytes ? sha256Of(*bytes) : std::nullopt;
  // `bytes` is dereferenced only after `digest` is known to be set, which needs `bytes`. The
  // length and the hash must both match the signed statement.
  if (!digest || signature->statement.length != static_cast<std::int64_t>(bytes->size()) ||
      signature->statement.sha256 != *digest) {
    err << "k3drawd serve: " << signaturePath << " was made for another file than " << release << "; " << signAgain;
    return false;
  }
  return true;
}

bool checkSettings(const CommandArgs& args, ServiceSettings& settings, std::ostream& err) {
  // Command-line values override the defaults already in `settings`. The release path is reset to
  // "" when no `--release` is given, and then no signature is checked.
  settings.appId = args.appId.value_or(settings.appId);
  settings.announcedVersion = args.announceVersion.value_or(settings.announcedVersion);
  settings.releasePath = args.release.value_or("");
  // Only decimal digits are allowed, so an empty value, "-1" or "1.0" is rejected.
  if (settings.appId.empty() || settings.appId.find_first_not_of("0123456789") != std::string::npos) {
    err << "k3drawd serve: --appid must be a number\n";
    return false;
  }
  // The only check is the character set: any non-empty mix of digits and dots passes this test.
  if (settings.announcedVersion.empty() ||
      settings.announcedVersion.find_first_not_of("0123456789.") != std::string::npos) {
    err << "k3drawd serve: --announce-version must be a version number such as 1.46\n";
    return false;
  }
  if (!settings.releasePath.empty()) {
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception. A directory fails as well.
    if (!std::filesystem::is_regular_file(settings.releasePath, ec)) {
      err << "k3drawd serve: --release " << settings.releasePath << " is not a readable file\n";
      return false;
    }
    return checkReleaseSignature(settings, err);
  }
  return true;
}

bool checkFeed(const CommandArgs& args, FeedOptions& feed, std::ostream& err) {
  // This is set before `--draw-every` is read, so giving both options reaches the exclusion error
  // below.
  if (args.noSimulate) feed.mode = SimulationMode::kOff;
  if (args.drawEvery) {
    const auto every = numberIn(*args.drawEvery, 1, 86400);
    if (!every) {
      err << "k3drawd serve: --draw-every must be a number of seconds from 1 to 86400\n";
      return false;
    }
    if (feed.mode == SimulationMode::kOff) {
      err << "k3drawd serve: --draw-every and --no-simulate exclude each other\n";
      return false;
    }
    // A draw interval always switches the feed to accelerated mode, whatever the default mode was.
    feed.mode = SimulationMode::kAccelerated;
    feed.drawEverySeconds = static_cast<int>(*every);
  }
  if (args.seed) {
    const auto seed = numberIn(*args.seed, 0, 999999999999999999LL);
    if (!seed) {
      err << "k3drawd serve: --seed must be a non-negative number\n";
      return false;
    }
    feed.seed = static_cast<std::uint64_t>(*seed);
  }
  return true;
}

bool checkServer(const CommandArgs& args, ServeConfig& config, std::ostream& err) {
  // hardware_concurrency may return 0 when the count is unknown, and the clamp then gives 1. On a
  // 16-core machine the default is 8.
  config.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  if (args.threads) {
    const auto count = numberIn(*args.threads, 1, 64);
    if (!count) {
      err << "k3drawd serve: --threads must be a number from 1 to 64\n";
      return false;
    }
    config.threads = static_cast<int>(*count);
  }
  if (args.maxConnectionsPerAddress) {
    const auto count = numberIn(*args.maxConnectionsPerAddress, 1, 100000);
    if (!count) {
      err << "k3drawd serve: --max-connections-per-address must be a number from 1 to 100000\n";
      return false;
    }
    config.limits.maxConnectionsPerAddress = static_cast<std::size_t>(*count);
  }
  // Proxies are added in the order given, and the first one that cannot be parsed ends the check.
  for (const std::string& proxy : args.trustedProxies) {
    if (!config.limits.trustedProxies.add(proxy)) {
      err << "k3drawd serve: --trusted-proxy must be an IP address or range such as 127.0.0.1 or 10.0.0.0/8, got "
          << proxy << "\n";
      return false;
    }
  }
  config.listen = args.listen;
  // This keeps the rule that there is at least one listen address.
  if (config.listen.empty()) config.listen.push_back(kDefaultListen);
  return true;
}

}  // namespace

std::optional<ServeConfig> validateServeArgs(const CommandArgs& args, std::ostream& err) {
  // Any positional operand is a usage error, and only the first one is named.
  if (!args.operands.empty()) {
    err << "k3drawd serve: unexpected argument " << args.operands.front() << "\n";
    return std::nullopt;
  }
  ServeConfig config;
  if (!checkSettings(args, config.settings, err) || !checkFeed(args, config.feed, err) ||
      !checkServer(args, config, err)) {
    return std::nullopt;
  }
  config.database = args.db.value_or(kDefaultDatabase);
  config.keySecretFile = args.keySecretFile.value_or("");
  return config;
}

}  // namespace k3::drawd
