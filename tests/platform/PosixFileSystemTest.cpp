// The Linux side of replacing a file: a disk that fills up half-way, stood in for by the limit
// on the size of the files a process writes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "platform/ReplaceFileContents.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/platform/TempFolder.h"
#include "text/GbkLiteral.h"

namespace k3::test {
namespace {

// Files of this process stop growing at `bytes` (EFBIG instead of the SIGXFSZ that would end
// it) until the object goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool active() const { return active_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
  bool active_ = false;
};

TEST(PosixFileSystemTest, AFullDiskLeavesTheOldFileWholeAndNothingBesideIt) {
  TempFolder folder;
  PosixFileSystem files;
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  std::string before = "[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk;
  while (before.size() < 586) before += "备注=一二三四五六七八九十\r\n"_gbk;
  ASSERT_TRUE(files.writeFile(path, before));
  const std::string after = before + "图片群发=真\r\n"_gbk;

  {
    FileSizeLimit limit(200);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(replaceFileContents(files, path, after));
    // What a plain write over the file would have left: its first 200 bytes.
    const std::string other = folder.gbkChild("其他.ini"_gbk);
    EXPECT_FALSE(files.writeFile(other, after));
    EXPECT_EQ(files.readFile(other), after.substr(0, 200));
    EXPECT_TRUE(files.deleteFile(other));
  }
  EXPECT_EQ(files.readFile(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  EXPECT_TRUE(replaceFileContents(files, path, after));
  EXPECT_EQ(files.readFile(path), after);
}

TEST(PosixFileSystemTest, TheNewFileKeepsTheOldOnesPermissions) {
  TempFolder folder;
  PosixFileSystem files;
  const std::string path = folder.gbkChild("配置.ini"_gbk);
  const auto native = folder.path() / fromUtf8("配置.ini");
  ASSERT_TRUE(files.writeFile(path, "old"));
  std::filesystem::permissions(native, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  ASSERT_TRUE(replaceFileContents(files, path, "new"));
  EXPECT_EQ(std::filesystem::status(native).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace k3::test
