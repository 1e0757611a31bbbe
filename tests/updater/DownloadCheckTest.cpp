// The check before a download may replace the program: every announced byte, and a Windows
// program for the program's own machine rather than an error page, a library or a build that
// would not start there.
#include <gtest/gtest.h>

#include <cstring>

#include "updater/DownloadCheck.h"

namespace k3 {
namespace {

constexpr std::uint16_t kExecutable = 0x0002;
constexpr std::uint16_t kDll = 0x2000;

void put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The headers of a program as the linker writes them: MZ, the PE offset at 0x3C, the PE
// signature, the file header and the start of the optional header.
std::string programHead(std::uint32_t peOffset = 0x80, std::uint16_t characteristics = kExecutable | 0x0100,
                        std::uint16_t magic = 0x10B, std::size_t size = 1024, std::uint16_t machine = kMachineI386) {
  std::string bytes(size, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  put32(bytes, 0x3C, peOffset);
  if (std::size_t{peOffset} + 26 <= size) {
    std::memcpy(bytes.data() + peOffset, "PE\0\0", 4);
    put16(bytes, peOffset + 4, machine);
    put16(bytes, peOffset + 4 + 16, 0xE0);  // optional header size
    put16(bytes, peOffset + 4 + 18, characteristics);
    put16(bytes, peOffset + 4 + 20, magic);
  }
  return bytes;
}

TEST(DownloadCheck, WindowsPrograms) {
  const struct {
    const char* name;
    std::string head;
    bool executable;
  } cases[] = {
      {"32-bit program", programHead(), true},
      {"64-bit program", programHead(0x100, kExecutable | 0x0020, 0x20B), true},
      {"header near the end of what is read", programHead(4096 - 26, kExecutable, 0x10B, 4096), true},
      {"library", programHead(0x80, kExecutable | kDll), false},
      {"object file, not an image", programHead(0x80, 0x0100), false},
      {"unknown optional header", programHead(0x80, kExecutable, 0x107), false},
      {"PE offset beyond the bytes read", programHead(5000), false},
      {"PE offset that would wrap", programHead(0xFFFFFFF0u), false},
      {"PE offset inside the MZ header", programHead(0x10), false},
      {"MZ alone", std::string("MZ"), false},
      {"error page", std::string("<html><body>404 Not Found</body></html>"), false},
      {"empty", std::string(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWindowsExecutable(c.head), c.executable) << c.name;
}

TEST(DownloadCheck, OnlyACompleteProgramMayReplaceTheOldOne) {
  const std::string head = programHead();
  EXPECT_EQ(judgeDownload(900'000, 900'000, head, kMachineI386), DownloadVerdict::Complete);
  EXPECT_EQ(judgeDownload(900'000, 899'999, head, kMachineI386), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(900'000, 900'001, head, kMachineI386), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(900'000, 0, "", kMachineI386), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(0, 0, "", kMachineI386), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(40, 40, "<html><body>404 Not Found</body></html>", kMachineI386),
            DownloadVerdict::NotExecutable);
}

// A 64-bit or ARM program does not start where a 32-bit one may run (32-bit Windows), and
// the other way round is no update of the program either.
TEST(DownloadCheck, OnlyAProgramForTheSameMachine) {
  const std::string x86 = programHead();
  const std::string x64 = programHead(0x80, kExecutable | 0x0020, 0x20B, 1024, kMachineAmd64);
  const std::string arm64 = programHead(0x80, kExecutable | 0x0020, 0x20B, 1024, kMachineArm64);
  EXPECT_EQ(machineOf(x86), kMachineI386);
  EXPECT_EQ(machineOf(x64), kMachineAmd64);
  EXPECT_EQ(machineOf("<html></html>"), 0);
  const struct {
    const char* name;
    const std::string& head;
    std::uint16_t running;
    DownloadVerdict verdict;
  } cases[] = {
      {"x86 for x86", x86, kMachineI386, DownloadVerdict::Complete},
      {"x64 for x86", x64, kMachineI386, DownloadVerdict::WrongMachine},
      {"ARM64 for x86", arm64, kMachineI386, DownloadVerdict::WrongMachine},
      {"x64 for x64", x64, kMachineAmd64, DownloadVerdict::Complete},
      {"x86 for x64", x86, kMachineAmd64, DownloadVerdict::WrongMachine},
      {"ARM64 for ARM64", arm64, kMachineArm64, DownloadVerdict::Complete},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judgeDownload(900'000, 900'000, c.head, c.running), c.verdict) << c.name;
  }
}

}  // namespace
}  // namespace k3
