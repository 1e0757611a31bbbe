// Reading the updater's command line: the five arguments, and every argument that could
// make it touch a file outside its folder or fetch from no valid address refused.
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "updater/UpdaterArguments.h"

namespace k3 {
namespace {

// Keeps the first three words fixed and valid. Each test then changes only the address or the
// executable's name, so any refusal comes from that one word.
std::vector<std::string> wordsWith(const std::string& url, const std::string& name) {
  return {"曜衡江苏快3全能版"_gbk, "1.46", "1.5", url, name};
}

// The five words come back in the order of the fields, with nothing trimmed or altered. ASSERT
// stops the comparison when the reading failed, and the streamed problem text shows why.
TEST(UpdaterArguments, FiveArgumentsInTheirOrder) {
  const ArgumentsReading reading =
      readUpdaterArguments(wordsWith("http://127.0.0.1:19200/download/new.exe", "曜衡江苏快3计划全能版.exe"_gbk));
  ASSERT_EQ(reading.status, ArgumentsStatus::Valid) << reading.problem;
  EXPECT_EQ(reading.arguments,
            (UpdaterArguments{"曜衡江苏快3全能版"_gbk, "1.46", "1.5", "http://127.0.0.1:19200/download/new.exe",
                              "曜衡江苏快3计划全能版.exe"_gbk}));
}

// An empty command line is Missing rather than Invalid and carries no problem text, so there is no
// error to show.
TEST(UpdaterArguments, NoArgumentsMeansNothingToDo) {
  const ArgumentsReading reading = readUpdaterArguments({});
  EXPECT_EQ(reading.status, ArgumentsStatus::Missing);
  EXPECT_TRUE(reading.problem.empty());
}

// Any count but five is refused, whether too few or too many, and the message names the count
// received: four here, six below.
TEST(UpdaterArguments, AnotherCountIsRefusedWithTheCount) {
  const std::vector<std::string> four = {"a", "1.46", "1.5", "http://h/x.exe"};
  EXPECT_EQ(readUpdaterArguments(four).status, ArgumentsStatus::Invalid);
  EXPECT_EQ(readUpdaterArguments(four).problem, "需要5个参数，收到4个"_gbk);
  std::vector<std::string> six = wordsWith("http://h/x.exe", "x.exe");
  six.push_back("extra");
  EXPECT_EQ(readUpdaterArguments(six).problem, "需要5个参数，收到6个"_gbk);
}

// Accepted: the scheme in any letter case, https with a port and query, and a host with no path.
// Refused: an empty text, other schemes, an empty host even with a port, no scheme, and a space or
// CR LF anywhere.
TEST(UpdaterArguments, OnlyHttpAddressesWithAHost) {
  const struct {
    const char* url;
    bool valid;
  } cases[] = {
      {"http://h/x.exe", true},
      {"HTTP://h/x.exe", true},
      {"https://h:8443/d?f=x.exe", true},
      {"http://h", true},
      {"", false},
      {"ftp://h/x.exe", false},
      {"file:///C:/x.exe", false},
      {"http://", false},
      {"http:///x.exe", false},
      {"http://:80/x.exe", false},
      {"h/x.exe", false},
      {"http://h/a b.exe", false},
      {"http://h/x\r\nHost: y", false},
  };
  for (const auto& c : cases) {
    const ArgumentsReading reading = readUpdaterArguments(wordsWith(c.url, "x.exe"));
    EXPECT_EQ(reading.status, c.valid ? ArgumentsStatus::Valid : ArgumentsStatus::Invalid) << c.url;
    if (!c.valid) {
      // The problem is the fixed prefix followed by the address exactly as given, the empty one
      // included.
      EXPECT_EQ(reading.problem, "更新地址无效："_gbk + c.url);
    }
  }
}

// Only a bare file name ending in .exe, in any letter case, is kept. Refused: separators, drive
// letters, shares, streams, other or doubled extensions, an empty stem, device names in any case
// (even with a space before the dot), forbidden or control characters, and bytes that are not GBK.
TEST(UpdaterArguments, TheExecutableIsAPlainNameInTheFolder) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"曜衡江苏快3计划全能版.exe"_gbk, true},
      {"x.EXE", true},
      {"my program.exe", true},
      // The second bytes of these characters in GBK are '\' and '|': still plain names.
      {"乗亅.exe"_gbk, true},
      {"..\\x.exe", false},
      {"a\\x.exe", false},
      {"a/x.exe", false},
      {"C:\\x.exe", false},
      {"C:x.exe", false},
      {"\\\\server\\share\\x.exe", false},
      {"x.exe:stream", false},
      {"x.txt", false},
      {"x.exe.txt", false},
      {".exe", false},
      {"..exe", false},
      {"", false},
      {"NUL.exe", false},
      {"com1.exe", false},
      {"Lpt9.exe", false},
      {"con .exe", false},
      {"x?.exe", false},
      {std::string("x\x01.exe"), false},
      // Not GBK at all: the bytes could stand for anything.
      {std::string("\xFF\xFF.exe", 6), false},
  };
  for (const auto& c : cases) {
    const ArgumentsReading reading = readUpdaterArguments(wordsWith("http://h/x.exe", c.name));
    EXPECT_EQ(reading.status, c.valid ? ArgumentsStatus::Valid : ArgumentsStatus::Invalid) << c.name;
    if (!c.valid) {
      // As with addresses, the refused name is echoed raw after the prefix, whatever bytes it
      // holds.
      EXPECT_EQ(reading.problem, "程序文件名无效："_gbk + c.name);
    }
  }
}

}  // namespace
}  // namespace k3
