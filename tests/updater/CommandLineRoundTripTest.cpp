// The updater's command line read back by the system's own splitting, as the updater reads
// it: every argument arrives whole and unchanged.
#include <gtest/gtest.h>
#include <windows.h>
// The shell's declarations need the Windows types first.
#include <shellapi.h>

#include "text/Gbk.h"
#include "text/GbkLiteral.h"
#include "updater/UpdaterCommandLine.h"

namespace k3 {
namespace {

std::vector<std::string> splitBySystem(const std::u16string& parameters) {
  const std::wstring line = L"\"C:\\k3 dir\\更新器.exe\" " + std::wstring(parameters.begin(), parameters.end());
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> result;
  for (int i = 1; words && i < count; ++i) {
    const std::wstring word(words[i]);
    result.push_back(utf16ToGbk(std::u16string(word.begin(), word.end())));
  }
  ::LocalFree(words);
  return result;
}

TEST(CommandLineRoundTrip, EveryArgumentComesBackWhole) {
  const UpdaterArguments cases[] = {
      {"曜衡江苏快3全能版"_gbk, "1.46", "1.5", "http://127.0.0.1:19200/download/k3.exe",
       "曜衡江苏快3计划全能版.exe"_gbk},
      {"two words", "1.46", "1.5", "http://h/a%20b.exe", "my program.exe"},
      {"say \"hi\"", "", "1.5", "", "x.exe"},
      {"back\\slash\\", "a\\\"b", "\\\\server\\", "http://h/x?a=\"1\"", "乗亅.exe"_gbk},
      {"\t", " ", "\"", "\\", "\\\""},
  };
  for (const UpdaterArguments& arguments : cases) {
    EXPECT_EQ(splitBySystem(updaterCommandLine(arguments)),
              (std::vector<std::string>{arguments.shortName, arguments.currentVersion, arguments.newestVersion,
                                        arguments.updateUrl, arguments.executableName}))
        << arguments.shortName;
  }
}

}  // namespace
}  // namespace k3
