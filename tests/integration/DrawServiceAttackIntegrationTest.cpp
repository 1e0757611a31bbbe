// The real k3drawd under the attacks of the open internet, on loopback: a handshake flood
// from another address, too many connections from one address, a second server on the same
// database, and the history of an accelerated run taken to a new database.  127.0.0.2 is
// another client address on the same loopback interface.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/protocol/Envelope.h"
#include "data/protocol/UrlEscape.h"
#include "platform/posix/PosixOwners.h"
#include "tests/integration/DrawServiceProcess.h"

namespace k3 {
namespace {

using namespace std::chrono_literals;
using test::DrawServiceProcess;

// One keep-alive connection to the service from a chosen loopback address.
class Client {
 public:
  Client(int port, const char* from = "127.0.0.1") {
    fd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    connected_ = ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                 ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }

  // The status line and body of the answer to one POST; nothing when the connection fails.
  std::optional<std::pair<std::string, std::string>> post(const std::string& body) {
    const std::string request =
        "POST / HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    if (::send(fd_.get(), request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
      return {};
    return readResponse();
  }

  std::optional<std::pair<std::string, std::string>> readResponse() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (true) {
      const std::size_t end = in_.find("\r\n\r\n");
      if (end != std::string::npos) {
        std::string head = in_.substr(0, end);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t at = head.find("content-length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        if (in_.size() >= end + 4 + length) {
          std::pair<std::string, std::string> reply{in_.substr(0, in_.find("\r\n")), in_.substr(end + 4, length)};
          in_.erase(0, end + 4 + length);
          return reply;
        }
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd wait{fd_.get(), POLLIN, 0};
      if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[16384];
      const ssize_t n = ::recv(fd_.get(), chunk, sizeof chunk, 0);
      if (n <= 0) return {};
      in_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The deciphered call key of a handshake; "" when it failed.
  std::string handshake() {
    const auto reply = post("DATA=GETRAND?1765438123");
    if (!reply) return "";
    const auto json = nlohmann::json::parse(reply->second, nullptr, false);
    if (!json.is_object() || json.value("errcode", "") != "0") return "";
    return decipherCallKey(json.value("data", ""));
  }

  // The errcode of a newestdraw call under `key`.
  std::string newestDrawErrcode(const std::string& key) {
    const std::string request = R"({"rand":"77","funname":"newestdraw","appid":"1401","param":[]})";
    const auto reply = post("DATA=" + encryptRequest(urlEscape(request), key));
    if (!reply) return "no reply";
    const auto json = nlohmann::json::parse(reply->second, nullptr, false);
    return json.is_object() ? json.value("errcode", "no errcode") : "not json: " + reply->second;
  }

 private:
  k3::UniqueFd fd_;
  bool connected_ = false;
  std::string in_;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class AttackIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.importDraws(test::knownDraws(60, "20261211", 41))) << service.log(); }
  DrawServiceProcess service;
};

TEST_F(AttackIntegrationTest, AHandshakeFloodFromAnotherAddressTakesNoClientsKey) {
  ASSERT_TRUE(service.start()) << service.error() << service.log();
  std::atomic<bool> flooding{true};
  std::atomic<long> floodHandshakes{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 4; ++i) {
    flood.emplace_back([&] {
      Client attacker(service.port(), "127.0.0.2");
      while (flooding && !attacker.handshake().empty()) ++floodHandshakes;
    });
  }
  // Three patient clients: handshake, two seconds of thought, then the call.
  std::vector<std::future<std::string>> patient;
  for (int i = 0; i < 3; ++i) {
    patient.push_back(std::async(std::launch::async, [&] {
      Client client(service.port());
      const std::string key = client.handshake();
      std::this_thread::sleep_for(2s);
      return key.empty() ? std::string("no key") : client.newestDrawErrcode(key);
    }));
  }
  for (auto& result : patient) EXPECT_EQ(result.get(), "0");
  flooding = false;
  for (auto& thread : flood) thread.join();
  EXPECT_GT(floodHandshakes.load(), 1100);
  // The flood's own keys work too: they are no more than this minute's key of its address.
  Client attacker(service.port(), "127.0.0.2");
  EXPECT_EQ(attacker.newestDrawErrcode(attacker.handshake()), "0");
}

TEST_F(AttackIntegrationTest, OneAddressGetsItsShareOfConnectionsAndAClear503) {
  ASSERT_TRUE(service.start({"--no-simulate", "--max-connections-per-address", "3"})) << service.error();
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Client>(service.port()));
    ASSERT_FALSE(held.back()->handshake().empty()) << i;
  }
  for (int i = 0; i < 5; ++i) {
    Client extra(service.port());
    const auto reply = extra.readResponse();
    ASSERT_TRUE(reply) << i;
    EXPECT_EQ(reply->first, "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(reply->second, "503 too many connections from your address\n");
  }
  // Another address is not affected, and a freed place is free again.
  Client other(service.port(), "127.0.0.2");
  EXPECT_EQ(other.newestDrawErrcode(other.handshake()), "0");
  held.pop_back();
  std::string errcode;
  for (int attempt = 0; attempt < 50 && errcode != "0"; ++attempt) {
    std::this_thread::sleep_for(20ms);  // the server notices the close
    Client again(service.port());
    errcode = again.newestDrawErrcode(again.handshake());
  }
  EXPECT_EQ(errcode, "0");
  // Logged once for the refusals, not for each (twice if the minute turned meanwhile).
  const std::size_t logged = occurrences(service.log(), "refusing connections from 127.0.0.1");
  EXPECT_GE(logged, 1u) << service.log();
  EXPECT_LE(logged, 2u) << service.log();
}

TEST_F(AttackIntegrationTest, ServersSharingASecretAcceptEachOthersHandshakes) {
  const std::string secret = (service.folder() / "call-key.secret").string();
  ASSERT_TRUE(service.start({"--no-simulate", "--key-secret-file", secret})) << service.error() << service.log();
  EXPECT_EQ(std::filesystem::status(secret).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  DrawServiceProcess second, stranger;
  second.shareDatabaseWith(service);
  stranger.shareDatabaseWith(service);
  ASSERT_TRUE(second.start({"--no-simulate", "--key-secret-file", secret})) << second.error() << second.log();
  ASSERT_TRUE(stranger.start({"--no-simulate"})) << stranger.error();

  Client first(service.port());
  const std::string key = first.handshake();
  Client behindTheBalancer(second.port()), elsewhere(stranger.port());
  EXPECT_EQ(behindTheBalancer.newestDrawErrcode(key), "0");
  EXPECT_EQ(elsewhere.newestDrawErrcode(key), "4");
}

TEST_F(AttackIntegrationTest, OneSimulatingServerPerDatabaseWhileReadersShareIt) {
  // A draw an hour: none of the first one's own draws lands between the two exports below, as
  // one of the real timetable's may.
  ASSERT_TRUE(service.start({"--seed", "9", "--draw-every", "3600"})) << service.error() << service.log();
  const std::string before = service.exportCsv();

  DrawServiceProcess second;
  second.shareDatabaseWith(service);
  EXPECT_FALSE(second.start({"--seed", "10"}));
  EXPECT_NE(second.log().find("already makes simulated draws for database " + service.database()), std::string::npos)
      << second.log();
  EXPECT_FALSE(second.start({"--draw-every", "5"}));
  EXPECT_EQ(service.exportCsv(), before);  // the refused ones wrote nothing

  // A reader may share it and serves the same draws.
  ASSERT_TRUE(second.start({"--no-simulate"})) << second.error() << second.log();
  Client a(service.port()), b(second.port());
  EXPECT_EQ(a.newestDrawErrcode(a.handshake()), "0");
  EXPECT_EQ(b.newestDrawErrcode(b.handshake()), "0");

  // Once the first is gone (even killed), another may simulate.
  ASSERT_EQ(service.stop(), 0);
  DrawServiceProcess third;
  third.shareDatabaseWith(service);
  EXPECT_TRUE(third.start({"--seed", "9"})) << third.error() << third.log();
}

TEST_F(AttackIntegrationTest, AnUnusableListenAddressLeavesTheDatabaseUntouched) {
  DrawServiceProcess fresh;
  EXPECT_FALSE(fresh.start({"--listen", "192.0.2.1:19"}));  // an address of no interface here
  EXPECT_NE(fresh.log().find("cannot listen on 192.0.2.1:19"), std::string::npos) << fresh.log();
  EXPECT_FALSE(std::filesystem::exists(fresh.database()));
}

TEST_F(AttackIntegrationTest, AnAcceleratedRunsHistoryExportsAndImportsIntoANewDatabase) {
  // The run goes on from a stored draw near the end of a past day, so its draws cross into
  // the next day within seconds, as a long demo's do.
  DrawServiceProcess demo;
  ASSERT_TRUE(demo.importDraws(test::knownDraws(1, "20261210", 80))) << demo.log();
  ASSERT_TRUE(demo.start({"--draw-every", "1", "--seed", "4"})) << demo.error() << demo.log();
  std::this_thread::sleep_for(2500ms);
  ASSERT_EQ(demo.stop(), 0);
  const std::string history = demo.exportCsv();
  ASSERT_GE(occurrences(history, "\n"), 1u + 62) << history;
  EXPECT_NE(history.find("\n20261211,001,2026-12-11 08:40:00,"), std::string::npos) << history;

  DrawServiceProcess copy;
  ASSERT_TRUE(copy.importCsv(history)) << copy.log();
  EXPECT_EQ(copy.exportCsv(), history);
}

}  // namespace
}  // namespace k3
