// Everything the client does with bytes that come from the data service: the draw formats,
// the JSON documents, the reply decipher, and whole calls whose handshake or reply is the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/DrawFormats.h"
#include "data/json/JsonDocument.h"
#include "data/json/ReplyDocument.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DataServiceTransport.h"
#include "data/service/DateTimeText.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServerClock.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"

namespace {

using k3::test::FakeDataService;

void readDrawFormats(const std::string& input) {
  k3::DrawTable table;
  k3::buildDrawTable(k3::extractRecentDrawsText(input), table);
  k3::buildDrawTable(input, table);
  for (int row = 0; row <= table.rows() + 1; ++row) k3::drawRecordFromRow(table, row);
  k3::DrawPair pair;
  k3::fillDrawPair(k3::splitNewestDrawItems(input), pair);
  k3::newestIssueNames(input, pair.latest);
  k3::parseDateTimeText(input);
}

void readDocument(k3::ReplyDocument& reply, const std::string& text) {
  if (!reply.parse(text)) return;
  k3::JsonKind kind = k3::JsonKind::kNone;
  reply.getMemberText("data", &kind);
  reply.errorCode();
  reply.message();
  const k3::ReplyDocument copy = reply;
  k3::JsonDocument again;
  again.parse(copy.toText());
}

// A new fake service, copied: building one serializes its default replies, which is the same
// work for every input.
const FakeDataService& newService() {
  static const FakeDataService service;
  return service;
}

void callWithReply(const std::string& input, bool asHandshake, bool plainData) {
  FakeDataService service = newService();
  k3::test::FakeClock clock;
  k3::DataServiceTransport transport(service, clock);
  transport.configure(FakeDataService::kDrawUrl, 1001);
  (asHandshake ? service.handshakeScript : service.callScript).push_back(FakeDataService::ok(input));
  k3::ReplyDocument reply;
  transport.call(reply, "newestdraw", {"50"}, plainData);
  reply.toText();
}

// One client, initialized once: the init exchange does not depend on the input.  Each input
// starts from the same state: the service as it was after the init, the clock unmoved, no
// error from the last input (the data calls keep nothing else between calls).
struct InitializedClient {
  FakeDataService service;
  k3::test::FakeClock clock;
  k3::DataServiceClient client{service, clock};
  bool ready = client.init(FakeDataService::kInitUrl, 1001);
  const FakeDataService serviceAfterInit = service;
  const k3::test::FakeClock clockAfterInit = clock;
};

void clientWithReply(const std::string& input) {
  static InitializedClient initialized;
  if (!initialized.ready) std::abort();  // the fake service always answers the init
  FakeDataService& service = initialized.service;
  k3::test::FakeClock& clock = initialized.clock;
  k3::DataServiceClient& client = initialized.client;
  service = initialized.serviceAfterInit;
  clock = initialized.clockAfterInit;
  client.setLastError({});
  k3::DrawTable table;
  service.callScript.push_back(FakeDataService::ok(input));
  client.recentDraws(50, table);
  std::vector<std::string> items;
  service.callScript.push_back(FakeDataService::ok(input));
  client.newestDrawItems(items);

  k3::ServerClock serverClock(clock);
  k3::DrawSchedule schedule(serverClock);
  service.newestIssueReply = FakeDataService::ok(input);
  service.callScript.push_back(FakeDataService::ok(input));
  k3::DrawPair pair;
  schedule.pollNewDraw(client, pair);
  schedule.remainingText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  readDrawFormats(input);

  k3::ReplyDocument reply;
  readDocument(reply, input);
  readDocument(reply, k3::DataServiceTransport::decryptData(input, static_cast<int>(size % 10000)));

  callWithReply(input, true, false);
  callWithReply(input, false, false);
  callWithReply(input, false, true);
  clientWithReply(input);
  return 0;
}
