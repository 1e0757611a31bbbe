// The Windows-only side of the file system: the hidden and read-only attributes, also across
// a replacement.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/ReplaceFileContents.h"
#include "platform/win32/system/Win32FileSystem.h"
#include "tests/platform/TempFolder.h"
#include "text/GbkLiteral.h"

namespace k3::test {
namespace {

// Reads the attributes through the wide path, so the file the GBK-named calls of Win32FileSystem
// wrote is checked under its Unicode name.
DWORD attributesOf(const std::filesystem::path& path) { return ::GetFileAttributesW(path.c_str()); }

TEST(Win32FileSystemTest, SetHiddenMarksTheFileHiddenAndRewritingKeepsIt) {
  TempFolder folder;
  Win32FileSystem files;
  // The GBK-encoded path that Win32FileSystem takes; widePath on the next line names the same file
  // for the direct Win32 calls.
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  const auto widePath = folder.path() / fromUtf8("配置.ini");
  ASSERT_TRUE(files.writeFile(path, "[a]\r\n"));
  // A freshly written file starts without the hidden bit, so the later checks show setHidden's
  // effect and not a default.
  ASSERT_EQ(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);

  EXPECT_TRUE(files.setHidden(path));
  EXPECT_NE(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);

  // Writing over a hidden file must keep it hidden, and the new contents must still land.
  EXPECT_TRUE(files.writeFile(path, "[b]\r\n"));
  EXPECT_NE(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(files.readFile(path), "[b]\r\n");
}

TEST(Win32FileSystemTest, AReplacedFileStaysHiddenAndANewOneIsNotHidden) {
  TempFolder folder;
  Win32FileSystem files;
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  const auto widePath = folder.path() / fromUtf8("配置.ini");
  // This replacement creates the file, and a file made this way is not hidden.
  ASSERT_TRUE(replaceFileContents(files, path, "[a]\r\n"));
  EXPECT_EQ(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(files.setHidden(path));

  EXPECT_TRUE(replaceFileContents(files, path, "[b]\r\nkey=value\r\n"));
  EXPECT_EQ(files.readFile(path), "[b]\r\nkey=value\r\n");
  EXPECT_NE(attributesOf(widePath) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // Exactly one entry in the folder: the replacement leaves no temporary or backup file beside the
  // target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(Win32FileSystemTest, AReadOnlyFileIsNotReplaced) {
  TempFolder folder;
  Win32FileSystem files;
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  const auto widePath = folder.path() / fromUtf8("配置.ini");
  ASSERT_TRUE(files.writeFile(path, "old"));
  // SetFileAttributesW sets the whole attribute set, so the file is left with the read-only bit
  // only.
  ASSERT_TRUE(::SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_READONLY));

  // Replacing a read-only file fails, keeps the old contents and leaves no extra file in the
  // folder.
  EXPECT_FALSE(replaceFileContents(files, path, "new"));
  EXPECT_EQ(files.readFile(path), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  ::SetFileAttributesW(widePath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystemTest, SetHiddenOnAMissingFileFails) {
  TempFolder folder;
  Win32FileSystem files;
  // The file was never written, so there is nothing to mark hidden.
  EXPECT_FALSE(files.setHidden(folder.gbkChild("没有.ini"_gbk)));
}

}  // namespace
}  // namespace k3::test
