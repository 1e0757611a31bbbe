// The Windows-only side of the file system: the hidden attribute.
#include <gtest/gtest.h>
#include <windows.h>

#include "text/GbkLiteral.h"
#include "platform/win32/Win32FileSystem.h"
#include "tests/platform/TempFolder.h"

namespace k3::test {
namespace {

DWORD attributesOf(const std::filesystem::path& path) { return ::GetFileAttributesW(path.c_str()); }

TEST(Win32FileSystemTest, SetHiddenMarksTheFileHiddenAndRewritingKeepsIt) {
  TempFolder folder;
  Win32FileSystem files;
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  const auto widePath = folder.path() / fromUtf8("配置.ini");
  ASSERT_TRUE(files.writeFile(path, "[a]\r\n"));
  ASSERT_EQ(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);

  EXPECT_TRUE(files.setHidden(path));
  EXPECT_NE(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);

  EXPECT_TRUE(files.writeFile(path, "[b]\r\n"));
  EXPECT_NE(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(files.readFile(path), "[b]\r\n");
}

TEST(Win32FileSystemTest, SetHiddenOnAMissingFileFails) {
  TempFolder folder;
  Win32FileSystem files;
  EXPECT_FALSE(files.setHidden(folder.gbkChild("没有.ini"_gbk)));
}

}  // namespace
}  // namespace k3::test
