// updater_test_server MODE FILE PORT-FILE
// Serves FILE to the updater's run under Wine the way a troubled server does.  MODE:
//   break-off  HEAD gets the file's length, the next request the signature FILE.sig, every
//              later one the headers with the file's length but only the first half of its
//              bytes before the server hangs up;
//   stall      every request gets the start of a reply and then a byte a second, never the
//              end of the headers: a client's receive time-out never runs out.
// Writes its port to PORT-FILE and serves until that file is deleted.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/platform/TestHttpServer.h"

namespace {

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

std::string okHead(std::size_t length) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
         "\r\n\r\n";
}

std::vector<k3::test::ScriptedReply> scriptOf(const std::wstring& mode, const std::string& bytes,
                                              const std::string& signature) {
  if (mode == L"break-off") {
    const std::string head = okHead(bytes.size());
    return {k3::test::replyOf(head), k3::test::replyOf(okHead(signature.size()) + signature),
            k3::test::replyOf(head + bytes.substr(0, bytes.size() / 2))};
  }
  if (mode == L"stall") {
    constexpr int kStallSeconds = 600;
    k3::test::ScriptedReply trickle{.pieces = {"HTTP/1.1 200 OK\r\nX-Stalling: "}, .pauseMs = 1000, .hangUp = false};
    trickle.pieces.insert(trickle.pieces.end(), kStallSeconds, "x");
    return {trickle};
  }
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::cerr << "usage: updater_test_server break-off|stall FILE PORT-FILE\n";
    return 2;
  }
  std::ifstream input(std::filesystem::path(argv[2]), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (!input && !input.eof()) {
    std::cerr << "cannot read the file\n";
    return 1;
  }
  const auto script = scriptOf(argv[1], bytes, contentOf(std::filesystem::path(argv[2]) += L".sig"));
  if (script.empty()) {
    std::cerr << "unknown mode\n";
    return 2;
  }
  k3::test::TestHttpServer server(script);
  const std::filesystem::path portFile(argv[3]);
  { std::ofstream(portFile) << server.port() << "\n"; }
  while (std::filesystem::exists(portFile)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
