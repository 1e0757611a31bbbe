// What the program relies on from the file system, checked against the real one of each
// build: GBK paths with '\' separators, whole-file reads and writes, replacing a file in one
// step, existence and deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/ReplaceFileContents.h"
#include "text/GbkLiteral.h"
#include "tests/platform/MakeFileSystem.h"
#include "tests/platform/TempFolder.h"

namespace k3::test {
namespace {

namespace fs = std::filesystem;

// Reads through the standard library instead of the FileSystem under test, so each check shows the
// bytes really reached the disk; binary mode keeps "\r\n" and 0x1A exactly as written.
std::string contentsOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gathers every entry of the folder as a GBK name and sorts them, so comparisons do not depend on
// directory order and any temporary or stray file left behind shows up.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(toGbk(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Each test gets a new FileSystem and its own TempFolder, so nothing one test writes is seen by
// another.
class FileSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<FileSystem> files = makeFileSystem();
  TempFolder folder;
};

struct NamedFile {
  const char* utf8Name;
  std::string bytes;
};

// Each case is written, found, read back through the FileSystem, then read again by the standard
// library under its Unicode name, which shows the GBK path turned into that same name on disk.
TEST_F(FileSystemTest, WrittenBytesReadBackUnderTheirUnicodeName) {
  // The binary case holds NUL, 0xFF, CR LF and Ctrl-Z, any of which a text-mode read or write
  // would alter; the large one is 3 MiB plus 17 bytes, so a copy done in power-of-two blocks ends
  // on a partial block.
  const NamedFile cases[] = {
      {"plain.txt", "ascii only"},
      {"配置.ini", "[曜衡江苏快3全能版]\r\n公式期数=3\r\n"_gbk},
      // 0x5C, the '\' byte, is the trail byte of "淺": it must not split the name.
      {"淺水.txt", "trail byte"},
      {"empty", ""},
      {"binary.bin", std::string("\0\xFF\r\n\x1A\x80", 6)},
      {"large.bin", std::string(3 * 1024 * 1024 + 17, '\xA5')},
  };
  for (const NamedFile& file : cases) {
    // Names the failing case in the message, since every case reports from the same lines.
    SCOPED_TRACE(file.utf8Name);
    const std::string path = folder.gbkChild(utf8ToGbk(file.utf8Name));
    EXPECT_TRUE(files->writeFile(path, file.bytes));
    EXPECT_TRUE(files->fileExists(path));
    EXPECT_EQ(files->readFile(path), file.bytes);
    EXPECT_EQ(contentsOf(folder.path() / fromUtf8(file.utf8Name)), file.bytes);
  }
}

TEST_F(FileSystemTest, BackslashSeparatesFolders) {
  // The folders are made beforehand because writeFile never creates them (see
  // MissingFilesAndFoldersAreReportedNotCreated).
  fs::create_directories(folder.path() / fromUtf8("子目录") / fromUtf8("淺"));
  // The inner folder name ends in the 0x5C trail byte, so a path split at every '\' byte would cut
  // it in two.
  const std::string path = folder.gbk() + "\\子目录\\淺\\文件.txt"_gbk;

  EXPECT_TRUE(files->writeFile(path, "nested"));
  EXPECT_EQ(contentsOf(folder.path() / fromUtf8("子目录") / fromUtf8("淺") / fromUtf8("文件.txt")), "nested");
  EXPECT_TRUE(files->fileExists(path));
}

// Shrinking to 5 bytes and then to 0 shows writeFile truncates: a leftover tail of the longer
// version would fail the comparison.
TEST_F(FileSystemTest, WritingReplacesTheWholeOldFile) {
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  ASSERT_TRUE(files->writeFile(path, "a much longer first version"));
  ASSERT_TRUE(files->writeFile(path, "short"));
  EXPECT_EQ(files->readFile(path), "short");
  ASSERT_TRUE(files->writeFile(path, ""));
  EXPECT_EQ(files->readFile(path), "");
}

// The second value is longer than the first, so the rewrite must grow a file whose hidden
// attribute is set, not only overwrite it in place.
TEST_F(FileSystemTest, AHiddenFileCanStillBeReadAndRewritten) {
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  ASSERT_TRUE(files->writeFile(path, "first"));
  EXPECT_TRUE(files->setHidden(path));
  EXPECT_TRUE(files->fileExists(path));
  EXPECT_EQ(files->readFile(path), "first");
  EXPECT_TRUE(files->writeFile(path, "second, longer"));
  EXPECT_EQ(files->readFile(path), "second, longer");
}

// Each call must return a new name in the same folder, distinct from the target and from the other
// call, while the target keeps its bytes; three names in the folder mean the original plus exactly
// two.
TEST_F(FileSystemTest, AFileWrittenBesideHasANameOfItsOwnInTheSameFolder) {
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  ASSERT_TRUE(files->writeFile(path, "old"));

  const std::optional<std::string> first = files->writeFileBeside(path, "new bytes");
  const std::optional<std::string> second = files->writeFileBeside(path, std::string(3 * 1024 * 1024, '\x5C'));
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, path);
  EXPECT_NE(*first, *second);
  // rfind with position 0 is a starts-with test: the new file's path begins with the folder
  // followed by '\'.
  EXPECT_EQ(first->rfind(folder.gbk() + "\\", 0), 0u) << *first;
  EXPECT_EQ(files->readFile(*first), "new bytes");
  EXPECT_EQ(files->readFile(*second), std::string(3 * 1024 * 1024, '\x5C'));
  EXPECT_EQ(files->readFile(path), "old");
  EXPECT_EQ(namesIn(folder.path()).size(), 3u);

  // With the folder missing there is nowhere to put the file, so the result is nullopt rather than
  // a path.
  EXPECT_EQ(files->writeFileBeside(folder.gbkChild("没有的目录\\配置.ini"_gbk), "x"), std::nullopt);
}

// After replaceFile the target holds the new bytes, the replacement name is gone, and the folder
// holds one name, so nothing was copied and left behind.
TEST_F(FileSystemTest, ReplacingPutsTheNewFileInTheOldOnesPlace) {
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  ASSERT_TRUE(files->writeFile(path, "a much longer first version"));
  const std::optional<std::string> replacement = files->writeFileBeside(path, "short");
  ASSERT_TRUE(replacement);

  EXPECT_TRUE(files->replaceFile(*replacement, path));
  EXPECT_EQ(files->readFile(path), "short");
  EXPECT_FALSE(files->fileExists(*replacement));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"配置.ini"_gbk});

  // A missing file is created.
  const std::string fresh = folder.gbkChild("jieshuyu.ini"_gbk);
  const std::optional<std::string> words = files->writeFileBeside(fresh, "祝大家好运"_gbk);
  ASSERT_TRUE(words);
  EXPECT_TRUE(files->replaceFile(*words, fresh));
  EXPECT_EQ(contentsOf(folder.path() / "jieshuyu.ini"), "祝大家好运"_gbk);
}

// A missing source and a target that is a directory both fail; the old file, the directory and the
// replacement all stay as they were.
TEST_F(FileSystemTest, AReplacementThatCannotTakeThePlaceChangesNothing) {
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  ASSERT_TRUE(files->writeFile(path, "old"));
  EXPECT_FALSE(files->replaceFile(folder.gbkChild("没有.tmp"_gbk), path));
  EXPECT_EQ(files->readFile(path), "old");

  fs::create_directories(folder.path() / fromUtf8("目录"));
  const std::optional<std::string> replacement = files->writeFileBeside(path, "new");
  ASSERT_TRUE(replacement);
  EXPECT_FALSE(files->replaceFile(*replacement, folder.gbkChild("目录"_gbk)));
  EXPECT_TRUE(fs::is_directory(folder.path() / fromUtf8("目录")));
  EXPECT_EQ(files->readFile(*replacement), "new");
}

// Two calls in a row and then a check of the folder show that replaceFileContents leaves no extra
// file behind, whatever it writes on the way.
TEST_F(FileSystemTest, ReplacingFileContentsLeavesOnlyTheFile) {
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  EXPECT_TRUE(replaceFileContents(*files, path, "[a]\r\n"));
  EXPECT_TRUE(replaceFileContents(*files, path, "[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk));
  EXPECT_EQ(files->readFile(path), "[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"配置.ini"_gbk});

  // Into a folder where it cannot go, nothing is created.
  EXPECT_FALSE(replaceFileContents(*files, folder.gbkChild("目录\\配置.ini"_gbk), "x"));
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"配置.ini"_gbk});
}

// The neighbour shares the whole name as a prefix, so a delete that matched by prefix would take
// it too; the second delete fails because the file is already gone.
TEST_F(FileSystemTest, DeletingRemovesOnlyThatFile) {
  const std::string updater = folder.gbkChild("更新器.exe"_gbk);
  const std::string neighbour = folder.gbkChild("更新器.exe.bak"_gbk);
  ASSERT_TRUE(files->writeFile(updater, "MZ"));
  ASSERT_TRUE(files->writeFile(neighbour, "MZ"));

  EXPECT_TRUE(files->deleteFile(updater));
  EXPECT_FALSE(files->fileExists(updater));
  EXPECT_EQ(files->readFile(updater), std::nullopt);
  EXPECT_TRUE(files->fileExists(neighbour));
  EXPECT_FALSE(files->deleteFile(updater));
}

// Every operation on a missing path fails, and the failed write leaves no folder behind.
TEST_F(FileSystemTest, MissingFilesAndFoldersAreReportedNotCreated) {
  const std::string missing = folder.gbkChild("没有.txt"_gbk);
  const std::string inMissingFolder = folder.gbkChild("没有的目录\\文件.txt"_gbk);

  EXPECT_FALSE(files->fileExists(missing));
  EXPECT_EQ(files->readFile(missing), std::nullopt);
  EXPECT_FALSE(files->deleteFile(missing));
  EXPECT_FALSE(files->writeFile(inMissingFolder, "x"));
  EXPECT_FALSE(fs::exists(folder.path() / fromUtf8("没有的目录")));
}

// A directory under the path counts as no file for every operation and survives all of them.
TEST_F(FileSystemTest, AFolderIsNotAFile) {
  fs::create_directories(folder.path() / fromUtf8("目录"));
  const std::string path = folder.gbkChild("目录"_gbk);

  EXPECT_FALSE(files->fileExists(path));
  EXPECT_EQ(files->readFile(path), std::nullopt);
  EXPECT_FALSE(files->writeFile(path, "x"));
  EXPECT_FALSE(files->deleteFile(path));
  EXPECT_TRUE(fs::is_directory(folder.path() / fromUtf8("目录")));
}

// The directory comes back with no trailing separator, so callers join it with "\\" and a name, as
// the check below does.
TEST_F(FileSystemTest, ProgramDirectoryAndFileNameNameTheRunningProgram) {
  const std::string directory = files->programDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '\\');
  EXPECT_NE(directory.back(), '/');
  EXPECT_TRUE(files->fileExists(directory + "\\" + K3_TEST_EXE_NAME));
  EXPECT_EQ(files->programFileName(), K3_TEST_EXE_NAME);
}

// Changes the process's current directory, which relative paths given to the FileSystem are
// resolved against.
TEST_F(FileSystemTest, CurrentDirectoryFollowsTheProcessAndResolvesRelativePaths) {
  const fs::path before = fs::current_path();
  fs::current_path(folder.path());

  // Compared exactly with folder.gbk(), so the current directory too is given without a trailing
  // separator.
  EXPECT_EQ(files->currentDirectory(), folder.gbk());
  EXPECT_TRUE(files->writeFile("相对.txt"_gbk, "relative"));
  EXPECT_EQ(contentsOf(folder.path() / fromUtf8("相对.txt")), "relative");
  EXPECT_EQ(files->readFile(files->currentDirectory() + "\\相对.txt"_gbk), "relative");

  // Restores the process directory so later tests do not resolve relative paths inside this test's
  // temporary folder.
  fs::current_path(before);
}

}  // namespace
}  // namespace k3::test
