// Makes traffic for the seed corpora: the real client runs its calls against a running
// k3drawd (the address given), as the program does.  Run it under strace to record the bytes
// both ways (fuzz/capture-seeds.sh does).
#include <cstdio>
#include <string>
#include <vector>

#include "data/DrawTable.h"
#include "data/service/DataServiceClient.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixHttpClient.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed_capture http://HOST:PORT APPID\n");
    return 2;
  }
  const std::string base = argv[1];
  k3::PosixHttpClient http(k3::HttpTimeouts{2000, 5000});
  k3::PosixClock clock;
  k3::DataServiceClient client(http, clock);
  if (!client.init(base + "/appinit.php", std::stoi(argv[2]))) {
    std::fprintf(stderr, "init failed: %s\n", client.lastError().c_str());
    return 1;
  }
  std::vector<std::string> items;
  const bool newest = client.newestDrawItems(items);
  k3::DrawTable table;
  const bool recent = client.recentDraws(5, table) && client.recentDraws(50, table);
  const std::string issue = client.newestIssue();
  std::printf("newest %d, recent %d, issue %s\n", newest, recent, issue.c_str());
  return newest && recent ? 0 : 1;
}
