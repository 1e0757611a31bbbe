// httpcheck INIT-URL [--appid N] [--count N]: runs the desktop program's data-service client,
// with its real HTTP (WinHTTP) and clock, against a draw service, and prints what each call
// gave, for the end-to-end tests under Wine.
//
// Output is UTF-8 with LF line ends, one "name: value" line each: "init: ok", the addresses of
// the configuration, "recentDraws: <rows>" and a "draw: prefix,issue,time,numbers value" line
// per row, newest first, "newestDrawItems: <count>" and an "item: " line per item,
// "newestIssue: <issue>", and the first poll of the draw schedule: "pollNewDraw: accepted",
// "latest: ...", "next: ..." and "nextDrawTime: <Unix seconds>" (the next draw's Beijing time,
// whatever this machine's zone), and last "serviceTime: " with how the Date headers of the
// replies compare with this machine's clock ("this clock's" within 2 s, "none" without any).
// The first call that fails prints "<call>: failed" and
// "lastError: <text>" and ends the run.  Exit code 0 when every call succeeded, 1 when one
// failed, 2 on a usage error.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DrawFormats.h"
#include "data/service/DataServiceClient.h"
#include "data/service/DrawSchedule.h"
#include "data/service/ServerClock.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/net/Win32HttpClient.h"
#include "platform/win32/system/Win32Clock.h"
#include "text/Gbk.h"

namespace {

constexpr int kCallFailed = 1;
constexpr int kUsage = 2;
constexpr const char* kUsageText = "usage: httpcheck INIT-URL [--appid N] [--count N]";

struct Options {
  std::string initUrl;
  int appId = 1401;  // the desktop program's own
  int count = 50;    // as many recent draws as the program asks for
};

void printLine(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The program's texts are GBK; the console gets UTF-8.
void printText(std::string_view name, const std::string& gbk) {
  printLine(std::string(name) + ": " + k3::gbkToUtf8(gbk));
}

int failed(std::string_view call, const k3::DataServiceClient& client) {
  printLine(std::string(call) + ": failed");
  printText("lastError", client.lastError());
  return kCallFailed;
}

std::optional<int> number(const std::wstring& text) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos) {
    return std::nullopt;
  }
  return std::stoi(text);
}

std::optional<Options> parse(const std::vector<std::wstring>& words) {
  Options options;
  std::vector<std::wstring> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != L"--appid" && words[i] != L"--count") {
      if (words[i].rfind(L"--", 0) == 0) return std::nullopt;
      positional.push_back(words[i]);
      continue;
    }
    if (i + 1 == words.size()) return std::nullopt;
    const std::optional<int> value = number(words[i + 1]);
    if (!value) return std::nullopt;
    (words[i] == L"--appid" ? options.appId : options.count) = *value;
    ++i;
  }
  if (positional.size() != 1) return std::nullopt;
  options.initUrl = k3::fromWide(positional.front());
  return options;
}

int run(const Options& options) {
  k3::Win32HttpClient http;
  k3::Win32Clock clock;
  k3::DataServiceClient client(http, clock);
  int datedReplies = 0;
  std::int64_t farthest = 0;  // seconds between a reply's Date and this clock
  client.setServiceTimeListener([&](std::int64_t serviceTime) {
    ++datedReplies;
    const std::int64_t off = serviceTime - clock.unixNow();
    farthest = std::max(farthest, off < 0 ? -off : off);
  });

  if (!client.init(options.initUrl, options.appId)) return failed("init", client);
  printLine("init: ok");
  k3::InitConfig config;
  client.getInitConfig(config);
  printText("drawUrl", config.drawUrl);
  printText("newIssueUrl", config.newIssueUrl);
  printText("advertUrl", config.advertUrl);
  printText("latestVersion", config.latestVersion);
  printText("updateUrl", config.updateUrl);
  printText("seo", config.seoText);

  k3::DrawTable table;
  if (!client.recentDraws(options.count, table)) return failed("recentDraws", client);
  printLine("recentDraws: " + std::to_string(table.rows()));
  for (int row = 1; row <= table.rows(); ++row) {
    const k3::DrawRecord draw = k3::drawRecordFromRow(table, row);
    printText("draw", draw.issuePrefix + "," + draw.issue + "," + draw.drawTime + "," + draw.numbers + " " +
                          std::to_string(draw.drawValue));
  }

  std::vector<std::string> items;
  if (!client.newestDrawItems(items)) return failed("newestDrawItems", client);
  printLine("newestDrawItems: " + std::to_string(items.size()));
  for (const std::string& item : items) printText("item", item);

  const std::string issue = client.newestIssue();
  if (issue.empty()) return failed("newestIssue", client);
  printText("newestIssue", issue);

  k3::ServerClock serverClock(clock);
  k3::DrawSchedule schedule(serverClock);
  k3::DrawPair pair;
  if (!schedule.pollNewDraw(client, pair)) return failed("pollNewDraw", client);
  printLine("pollNewDraw: accepted");
  printText("latest", pair.latest.issuePrefix + "," + pair.latest.issue + "," + pair.latest.drawTime + "," +
                          pair.latest.numbers + " " + std::to_string(pair.latest.drawValue));
  printText("next", pair.next.issuePrefix + "," + pair.next.issue + "," + pair.next.drawTime);
  printLine("nextDrawTime: " + std::to_string(schedule.nextDrawTime()));
  if (datedReplies == 0) {
    printLine("serviceTime: none");
  } else {
    printLine(farthest <= 2 ? "serviceTime: this clock's" : "serviceTime: " + std::to_string(farthest) + " s off");
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Bytes as they are: the test scripts on Linux read UTF-8 with LF line ends.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const std::optional<Options> options = parse(std::vector<std::wstring>(argv + 1, argv + argc));
  if (!options) {
    std::fprintf(stderr, "%s\n", kUsageText);
    return kUsage;
  }
  return run(*options);
}
