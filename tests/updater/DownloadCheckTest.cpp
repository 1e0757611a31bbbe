// The check before a download may replace the program: every announced byte, and a Windows
// program rather than an error page or a library.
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
                        std::uint16_t magic = 0x10B, std::size_t size = 1024) {
  std::string bytes(size, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  put32(bytes, 0x3C, peOffset);
  if (std::size_t{peOffset} + 26 <= size) {
    std::memcpy(bytes.data() + peOffset, "PE\0\0", 4);
    put16(bytes, peOffset + 4, 0x14C);      // machine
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
  EXPECT_EQ(judgeDownload(900'000, 900'000, head), DownloadVerdict::Complete);
  EXPECT_EQ(judgeDownload(900'000, 899'999, head), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(900'000, 900'001, head), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(900'000, 0, ""), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(0, 0, ""), DownloadVerdict::Incomplete);
  EXPECT_EQ(judgeDownload(40, 40, "<html><body>404 Not Found</body></html>"), DownloadVerdict::NotExecutable);
}

}  // namespace
}  // namespace k3
