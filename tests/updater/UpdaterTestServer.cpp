// updater_test_server FILE PORT-FILE
// Serves FILE the way a connection that breaks off does, for the updater's run under Wine:
// HEAD gets the file's length, every GET the headers with that length but only the first
// half of the bytes before the server hangs up.  Writes its port to PORT-FILE and serves
// until that file is deleted.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/platform/TestHttpServer.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::cerr << "usage: updater_test_server FILE PORT-FILE\n";
    return 2;
  }
  std::ifstream input(std::filesystem::path(argv[1]), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  if (!input && !input.eof()) {
    std::cerr << "cannot read the file\n";
    return 1;
  }
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(bytes.size()) +
      "\r\n\r\n";
  k3::test::TestHttpServer server(std::vector<k3::test::ScriptedReply>{
      k3::test::replyOf(head),
      k3::test::replyOf(head + bytes.substr(0, bytes.size() / 2)),
  });
  const std::filesystem::path portFile(argv[2]);
  { std::ofstream(portFile) << server.port() << "\n"; }
  while (std::filesystem::exists(portFile)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
