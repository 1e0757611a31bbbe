// Feeds the draw service's request path.  The first byte picks the way in (modulo 3):
//   0: raw bytes as a connection's input, parsed request by request and answered;
//   1: a POST body as sent;
//   2: a request text, enciphered under a fresh handshake key as the client does it;
// and with 0x10 set, the service has no draws.  Every protocol answer must be a JSON object
// with errcode, msg and data, in that order.  The service's key secret, client and clock are
// fixed (ServiceRequestFixture.h), so that seeds of ways 0 and 1 can carry enciphered calls.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "data/protocol/Envelope.h"
#include "fuzz/ServiceRequestFixture.h"
#include "service/DrawService.h"
#include "service/http/HttpRequestParser.h"

namespace {

using namespace k3::drawd;

std::vector<Draw> sampleDraws() {
  std::vector<Draw> draws;
  for (int issue = 82; issue >= 1; --issue) {
    draws.push_back(Draw{"20261211", issue, "2026-12-11 08:40:00", {1 + issue % 6, 1 + issue / 6 % 6, 3}});
  }
  return draws;
}

// Shared by all inputs: the draws.  Each input gets its own service, so that nothing it
// allocates outlives it.
struct Draws {
  std::shared_ptr<const DrawSnapshot> some = makeSnapshot(sampleDraws(), NextDraw{"20261212", "001", "x"});
  std::shared_ptr<const DrawSnapshot> none = makeSnapshot({}, std::nullopt);
};

using fuzz::kNow;

struct Fixture {
  CallKeys keys{fuzz::kKeySecret};
  DrawService service{[] {
                        ServiceSettings settings;
                        settings.releasePath = "/nonexistent/k3plan.exe";
                        return settings;
                      }(),
                      keys};
  Peer peer{fuzz::kClientAddress, "127.0.0.1:19200"};
};

void checkReply(const std::string& reply) {
  const auto json = nlohmann::ordered_json::parse(reply, nullptr, false);
  if (!json.is_object() || json.size() != 3) std::abort();
  auto it = json.begin();
  if (it.key() != "errcode" || !it->is_string() || (++it).key() != "msg" || !it->is_string() ||
      (++it).key() != "data" || !it->is_string()) {
    std::abort();
  }
}

HttpRequest postOf(std::string host, std::string body) {
  return {.method = "POST", .target = "/", .path = "/", .host = std::move(host), .body = std::move(body)};
}

std::string handshakeKey(Fixture& f, const DrawSnapshot& draws) {
  const std::string reply =
      f.service.respond(postOf("h", "DATA=GETRAND?1"), f.peer, draws, kNow).body;
  const auto json = nlohmann::json::parse(reply);
  return k3::decipherCallKey(json["data"].get<std::string>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Draws samples;
  if (size == 0) return 0;
  Fixture f;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool withDraws = (data[0] & fuzz::kNoDraws) == 0;
  const DrawSnapshot& draws = withDraws ? *samples.some : *samples.none;
  switch (data[0] % 3) {
    case fuzz::kConnectionBytes: {
      const HttpParseLimits limits{.maxHeaderBytes = 512, .maxBodyBytes = 1024};
      std::string_view rest = input;
      while (!rest.empty()) {
        const HttpParseResult parse = parseHttpRequest(rest, limits);
        if (parse.state == HttpParseState::kIncomplete) {
          if (parse.neededBytes <= rest.size()) std::abort();  // would never be asked again
          break;
        }
        if (parse.state == HttpParseState::kError) {
          if (parse.errorStatus < 400 || f.service.rejectMalformed(parse).body.empty()) std::abort();
          break;
        }
        if (parse.consumed == 0 || parse.consumed > rest.size()) std::abort();
        const HttpResponse response = f.service.respond(parse.request, f.peer, draws, kNow);
        if (parse.request.method == "POST") checkReply(response.body);
        rest.remove_prefix(parse.consumed);
      }
      break;
    }
    case fuzz::kPostBody: {
      const HttpRequest request = postOf("h", std::string(input));
      checkReply(f.service.respond(request, f.peer, draws, kNow).body);
      break;
    }
    default: {
      const std::string body = "DATA=" + k3::encryptRequest(input, handshakeKey(f, draws));
      const HttpRequest request = postOf("host:1", body);
      checkReply(f.service.respond(request, f.peer, draws, kNow).body);
      break;
    }
  }
  return 0;
}
