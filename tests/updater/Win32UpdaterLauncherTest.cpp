// The hand-off to the updater: the program's resource written out byte for byte and started
// with the five arguments, an updater already there started as it is, and a failure told.
// This test program carries the probe as its updater resource.
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "updater/Win32UpdaterLauncher.h"
#include "tests/platform/TempFolder.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/updater/StartedRecord.h"

namespace k3::test {
namespace {

class Win32UpdaterLauncherTest : public testing::Test {
 protected:
  std::filesystem::path updater() const { return folder.path() / fromUtf8("更新器.exe"); }
  void launch(Win32UpdaterLauncher& launcher, const std::string& shortName) {
    launcher.launchUpdater(shortName, "1.46", "1.5", "http://127.0.0.1:19200/download/k3.exe",
                           "曜衡江苏快3计划全能版.exe"_gbk);
  }

  TempFolder folder;
  RecordingMessageBoxes messages;
};

TEST_F(Win32UpdaterLauncherTest, WritesTheUpdaterAndStartsItWithTheFiveArguments) {
  Win32UpdaterLauncher launcher(messages, updater().wstring());
  launch(launcher, "曜衡江苏快3全能版"_gbk);
  const auto record = waitForStartedRecord(folder.path());
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, "cwd: " + currentFolderUtf8() +
                         "\narg: 曜衡江苏快3全能版\narg: 1.46\narg: 1.5\narg: http://127.0.0.1:19200/download/k3.exe\n"
                         "arg: 曜衡江苏快3计划全能版.exe\n");
  EXPECT_TRUE(bytesOf(updater()) == bytesOf(std::filesystem::path(K3_UPDATER_PROBE)));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(Win32UpdaterLauncherTest, ANameWithASpaceStaysOneArgument) {
  Win32UpdaterLauncher launcher(messages, updater().wstring());
  launch(launcher, "曜衡 江苏"_gbk);
  const auto record = waitForStartedRecord(folder.path());
  ASSERT_TRUE(record);
  EXPECT_NE(record->find("\narg: 曜衡 江苏\narg: 1.46\n"), std::string::npos) << *record;
}

TEST_F(Win32UpdaterLauncherTest, AnUpdaterAlreadyThereIsStartedUnchanged) {
  // The probe with bytes after its image still runs; the bytes show the file was kept.
  const std::string existing = bytesOf(std::filesystem::path(K3_UPDATER_PROBE)) + "kept as it was";
  writeBytes(updater(), existing);
  Win32UpdaterLauncher launcher(messages, updater().wstring());
  launch(launcher, "k3");
  ASSERT_TRUE(waitForStartedRecord(folder.path()));
  EXPECT_TRUE(bytesOf(updater()) == existing);
}

TEST_F(Win32UpdaterLauncherTest, AnUpdaterThatCannotBeWrittenIsReported) {
  Win32UpdaterLauncher launcher(messages, (folder.path() / "missing folder" / fromUtf8("更新器.exe")).wstring());
  launch(launcher, "k3");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "无法启动更新程序！请稍后重试，或手动下载新版本：http://127.0.0.1:19200/download/k3.exe"_gbk);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing folder"));
}

TEST_F(Win32UpdaterLauncherTest, AProgramWithoutTheResourceWritesNothing) {
  Win32UpdaterLauncher launcher(messages, updater().wstring(), 4242);
  launch(launcher, "k3");
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(updater()));
}

}  // namespace
}  // namespace k3::test
