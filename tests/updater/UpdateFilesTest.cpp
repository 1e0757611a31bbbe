// The files of an update on the real file system: the temporary file beside the program,
// the checks of what it holds, the replacement in one step, and the start of the new program.
#include <gtest/gtest.h>

#include "text/GbkLiteral.h"
#include "tests/platform/TempFolder.h"
#include "tests/updater/StartedRecord.h"
#include "updater/UpdateFiles.h"

namespace k3::test {
namespace {

const std::string kProgramName = "曜衡江苏快3计划全能版.exe"_gbk;

std::string probeBytes() { return bytesOf(std::filesystem::path(K3_UPDATER_PROBE)); }

class UpdateFilesTest : public testing::Test {
 protected:
  void SetUp() override { writeBytes(target(), "the old program"); }

  std::filesystem::path target() const { return folder.path() / fromUtf8("曜衡江苏快3计划全能版.exe"); }
  std::filesystem::path temporary() const { return folder.path() / fromUtf8("曜衡江苏快3计划全能版.exe.download"); }
  void download(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(files.temporaryHandle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }

  TempFolder folder;
  UpdateFiles files{folder.path().wstring(), kProgramName};
};

TEST_F(UpdateFilesTest, TheTemporaryFileSitsBesideTheProgram) {
  EXPECT_EQ(files.targetPath(), target().wstring());
  EXPECT_EQ(files.temporaryPath(), temporary().wstring());
  // A leftover of an earlier attempt is started over.
  writeBytes(temporary(), "leftover");
  ASSERT_TRUE(files.createTemporary());
  EXPECT_EQ(bytesOf(temporary()), "");
}

TEST_F(UpdateFilesTest, ACompleteProgramReplacesTheOldOneInOneStep) {
  const std::string program = probeBytes();
  ASSERT_GT(program.size(), 1000u);
  ASSERT_TRUE(files.createTemporary());
  download(program);
  EXPECT_EQ(files.verify(static_cast<std::int64_t>(program.size())), DownloadVerdict::Complete);
  ASSERT_TRUE(files.replaceTarget());
  EXPECT_TRUE(bytesOf(target()) == program);
  EXPECT_FALSE(std::filesystem::exists(temporary()));
  files.discardTemporary();
  EXPECT_TRUE(std::filesystem::exists(target()));
}

TEST_F(UpdateFilesTest, TheChecksReadTheFileItself) {
  const std::string program = probeBytes();
  const auto size = static_cast<std::int64_t>(program.size());
  ASSERT_TRUE(files.createTemporary());
  download(program.substr(0, program.size() / 2));
  EXPECT_EQ(files.verify(size), DownloadVerdict::Incomplete);
  download(program.substr(program.size() / 2) + "x");
  EXPECT_EQ(files.verify(size), DownloadVerdict::Incomplete);

  UpdateFiles page(folder.path().wstring(), "page.exe");
  ASSERT_TRUE(page.createTemporary());
  const std::string html = "<html><body>404 Not Found</body></html>";
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(page.temporaryHandle(), html.data(), static_cast<DWORD>(html.size()), &written, nullptr));
  EXPECT_EQ(page.verify(static_cast<std::int64_t>(html.size())), DownloadVerdict::NotExecutable);
}

TEST_F(UpdateFilesTest, AProgramStillInUseIsNotReplaced) {
  ASSERT_TRUE(files.createTemporary());
  download(probeBytes());
  {
    // As the old program's own image is held while it runs: no sharing for deletion.
    UniqueHandle inUse(
        ::CreateFileW(target().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(inUse.valid());
    EXPECT_FALSE(files.replaceTarget());
    EXPECT_EQ(bytesOf(target()), "the old program");
    EXPECT_TRUE(std::filesystem::exists(temporary()));
  }
  EXPECT_TRUE(files.replaceTarget());
  EXPECT_TRUE(bytesOf(target()) == probeBytes());
}

TEST_F(UpdateFilesTest, DiscardingRemovesOnlyItsOwnTemporaryFile) {
  ASSERT_TRUE(files.createTemporary());
  download("part");
  files.discardTemporary();
  EXPECT_FALSE(std::filesystem::exists(temporary()));
  EXPECT_EQ(bytesOf(target()), "the old program");

  // Someone else's file in the way: the updater cannot create its own and leaves it alone.
  std::filesystem::create_directory(temporary());
  UpdateFiles blocked(folder.path().wstring(), kProgramName);
  EXPECT_FALSE(blocked.createTemporary());
  blocked.discardTemporary();
  EXPECT_TRUE(std::filesystem::is_directory(temporary()));
}

// The window closes while a download may still write: the file goes once that is done.
TEST_F(UpdateFilesTest, AnAbandonedTemporaryFileGoesWithItsLastHandle) {
  ASSERT_TRUE(files.createTemporary());
  download("part");
  files.abandonTemporary();
  download(" and more");
  files.discardTemporary();
  EXPECT_FALSE(std::filesystem::exists(temporary()));
  EXPECT_EQ(bytesOf(target()), "the old program");
}

TEST_F(UpdateFilesTest, StartsTheNewProgramInTheCurrentFolder) {
  std::filesystem::copy_file(K3_UPDATER_PROBE, target(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(files.startTarget());
  const auto record = waitForStartedRecord(folder.path());
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, "cwd: " + currentFolderUtf8() + "\n");
}

}  // namespace
}  // namespace k3::test
