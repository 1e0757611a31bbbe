// 配置.ini as the main window and the group send use it: one key read or written at a time,
// defaults for whatever is missing, and nothing else in the file lost.
#include <gtest/gtest.h>

#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "tests/support/FakeFileSystem.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

// The members are declared in this order so that files, path and section exist before settings is
// built from them. Changing `section` later is seen by settings, as the comment in
// DefaultsForWhatIsMissing states.
class SettingsFileTest : public testing::Test {
 protected:
  test::FakeFileSystem files;
  std::string path = settingsPathIn(files.currentDirectory());
  std::string section = "曜衡江苏快3全能版"_gbk;
  SettingsFile settings{files, path, section};
};

// The fake file system's current directory is C:\work.
TEST_F(SettingsFileTest, LivesInTheCurrentDirectory) { EXPECT_EQ(path, "C:\\work\\配置.ini"_gbk); }

// A read before the file exists gives the default. The first write creates the section and the
// key, and a second write replaces the value in place instead of adding a line.
TEST_F(SettingsFileTest, FirstWriteCreatesTheFileAndReadsGiveItBack) {
  EXPECT_EQ(settings.readSetting("公式期数"_gbk, "3"), "3");
  settings.writeSetting("公式期数"_gbk, "2");
  EXPECT_EQ(files.files.at(path), "[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk);
  EXPECT_EQ(settings.readSetting("公式期数"_gbk, "3"), "2");
  settings.writeSetting("公式期数"_gbk, "1");
  EXPECT_EQ(files.files.at(path), "[曜衡江苏快3全能版]\r\n公式期数=1\r\n"_gbk);
}

// The same key in another section does not count. A key present in our section is returned instead
// of the default.
TEST_F(SettingsFileTest, DefaultsForWhatIsMissing) {
  files.files[path] = "[曜衡安徽快3全能版]\r\n公式期数=1\r\n[曜衡江苏快3全能版]\r\n其他=x\r\n"_gbk;
  EXPECT_EQ(settings.readSetting("公式期数"_gbk, "3"), "3");
  EXPECT_EQ(settings.readSetting("其他"_gbk, "y"), "x");
  // The section follows the short name, read at each call.
  section = "曜衡安徽快3全能版"_gbk;
  EXPECT_EQ(settings.readSetting("公式期数"_gbk, "3"), "1");
}

// The free profile functions and SettingsFile write the same file. A new key goes at the end of
// its own section, before the next header, and the other section stays untouched. A missing key
// reads as the given default.
TEST_F(SettingsFileTest, TheGroupSendSectionSharesTheFile) {
  const std::string groupSend = "曜衡安徽快3全能版"_gbk;
  writeProfileString(files, path, groupSend, "图片群发"_gbk, "真"_gbk);
  settings.writeSetting("公式期数"_gbk, "3");
  writeProfileString(files, path, groupSend, "带上开奖号"_gbk, "假"_gbk);
  EXPECT_EQ(files.files.at(path),
            "[曜衡安徽快3全能版]\r\n图片群发=真\r\n带上开奖号=假\r\n[曜衡江苏快3全能版]\r\n公式期数=3\r\n"_gbk);
  EXPECT_EQ(readProfileString(files, path, groupSend, "带上开奖号"_gbk, "真"_gbk), "假"_gbk);
  EXPECT_EQ(readProfileString(files, path, groupSend, "带上期号"_gbk, "真"_gbk), "真"_gbk);
}

// The read-only file makes the write fail silently. The old text stays, and the file count of 1
// shows that no temporary file was left behind.
TEST_F(SettingsFileTest, AFailedWriteIsIgnoredAndLosesNothing) {
  const std::string before = "[曜衡江苏快3全能版]\r\n公式期数=2\r\n"_gbk;
  files.files[path] = before;
  files.readOnly.insert(path);
  settings.writeSetting("公式期数"_gbk, "1");
  EXPECT_EQ(files.files.at(path), before);
  EXPECT_EQ(files.files.size(), 1u) << "a temporary file was left beside it";
  EXPECT_EQ(settings.readSetting("公式期数"_gbk, "3"), "2");
}

TEST_F(SettingsFileTest, AWriteThatStopsHalfWayLeavesTheOldFileWhole) {
  std::string before = "[曜衡安徽快3全能版]\r\n图片群发=真\r\n带上开奖号=假\r\n[曜衡江苏快3全能版]\r\n"_gbk;
  // Keys are appended until the text reaches at least 586 bytes, so any rewrite is far longer than
  // the 200 set in diskFullAfter below.
  for (int key = 0; before.size() < 586; ++key)
    before += "备注"_gbk + std::to_string(key) + "=一二三四五六七八九十\r\n"_gbk;
  files.files[path] = before;
  files.diskFullAfter = 200;

  settings.writeSetting("公式期数"_gbk, "1");
  EXPECT_EQ(files.files.at(path), before);
  EXPECT_EQ(files.files.size(), 1u) << "a temporary file was left beside it";
  // writeProfileString reports the same failure by returning false, and the file still holds the
  // old text.
  EXPECT_FALSE(writeProfileString(files, path, "曜衡安徽快3全能版"_gbk, "图片群发"_gbk, "假"_gbk));
  EXPECT_EQ(files.files.at(path), before);

  // With the limit lifted, the write succeeds. The new key lands at the end of the last section,
  // so the old text stays an exact prefix.
  files.diskFullAfter.reset();
  settings.writeSetting("公式期数"_gbk, "1");
  EXPECT_EQ(settings.readSetting("公式期数"_gbk, "3"), "1");
  EXPECT_EQ(readProfileString(files, path, "曜衡安徽快3全能版"_gbk, "带上开奖号"_gbk, ""), "假"_gbk);
  EXPECT_EQ(files.files.at(path).substr(0, before.size()), before);
  EXPECT_EQ(files.files.size(), 1u);
}

// A file that cannot be read is not treated as empty. The write returns false instead of replacing
// the file with one new section, and the read falls back to its default.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsNotWrittenOver) {
  struct Unreadable : test::FakeFileSystem {
    std::optional<std::string> readFile(const std::string&) override { return std::nullopt; }
  } unreadable;
  unreadable.files[path] = "[其他]\r\n重要=1\r\n"_gbk;
  EXPECT_FALSE(writeProfileString(unreadable, path, section, "公式期数"_gbk, "3"));
  EXPECT_EQ(unreadable.files.at(path), "[其他]\r\n重要=1\r\n"_gbk);
  EXPECT_EQ(readProfileString(unreadable, path, section, "公式期数"_gbk, "3"), "3");
}

}  // namespace
}  // namespace k3
