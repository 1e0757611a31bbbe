// The files of an update on the real file system: the temporary file beside the program,
// the checks of what it holds (its signature with the system's cryptography), the
// replacement in one step with the old program kept aside, and the start of the new program.
#include <gtest/gtest.h>

#include "tests/platform/TempFolder.h"
#include "tests/updater/StartedRecord.h"
#include "tests/updater/TestReleaseSigner.h"
#include "text/GbkLiteral.h"
#include "updater/UpdateFiles.h"

namespace k3::test {
namespace {

// This is the program name as GBK bytes, the form UpdateFiles takes. The path helpers build the
// same names from UTF-8 via fromUtf8, so a match shows that the GBK name became the right wide
// path.
const std::string kProgramName = "曜衡江苏快3计划全能版.exe"_gbk;

// The probe program built alongside the tests, at the path given by K3_UPDATER_PROBE. It is used
// wherever a real executable for the running machine is needed.
std::string probeBytes() { return bytesOf(std::filesystem::path(K3_UPDATER_PROBE)); }

// Each test gets a fresh folder holding "the old program" under the target name. `folder` is
// declared before `files`, so it exists when `files` takes its path.
class UpdateFilesTest : public testing::Test {
 protected:
  void SetUp() override { writeBytes(target(), "the old program"); }

  std::filesystem::path target() const { return folder.path() / fromUtf8("曜衡江苏快3计划全能版.exe"); }
  std::filesystem::path temporary() const { return folder.path() / fromUtf8("曜衡江苏快3计划全能版.exe.download"); }
  std::filesystem::path oldProgram() const { return folder.path() / fromUtf8("曜衡江苏快3计划全能版.exe.old"); }
  // Signs signedBytes as version 1.5 with the fixture's own key. Passing other bytes than those
  // downloaded makes the signature name another file.
  DownloadVerdict verify(UpdateFiles& files, std::int64_t announced, const std::string& signedBytes) {
    return files.verify(announced, signer.sign("1.5", signedBytes), "1.5", signer.publicKey());
  }
  // Writes through UpdateFiles's own handle, as a download would. Each call continues where the
  // previous one ended.
  void download(const std::string& bytes) {
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(files.temporaryHandle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }

  TempFolder folder;
  UpdateFiles files{folder.path().wstring(), kProgramName};
  TestReleaseSigner signer;
};

TEST_F(UpdateFilesTest, TheTemporaryFileSitsBesideTheProgram) {
  EXPECT_EQ(files.targetPath(), target().wstring());
  EXPECT_EQ(files.temporaryPath(), temporary().wstring());
  // A leftover of an earlier attempt is started over.
  writeBytes(temporary(), "leftover");
  // createTemporary empties a leftover file instead of failing or appending to it.
  ASSERT_TRUE(files.createTemporary());
  EXPECT_EQ(bytesOf(temporary()), "");
}

TEST_F(UpdateFilesTest, ACompleteProgramReplacesTheOldOneWhichIsKeptAside) {
  const std::string program = probeBytes();
  ASSERT_GT(program.size(), 1000u);
  ASSERT_TRUE(files.createTemporary());
  download(program);
  EXPECT_EQ(verify(files, static_cast<std::int64_t>(program.size()), program), DownloadVerdict::Complete);
  // Replacing moves the temporary file onto the target and the old program to ".old". Afterwards
  // the temporary name no longer exists, so discardTemporary must leave the new target alone.
  ASSERT_TRUE(files.replaceTarget());
  EXPECT_TRUE(bytesOf(target()) == program);
  EXPECT_FALSE(std::filesystem::exists(temporary()));
  EXPECT_EQ(files.oldProgramPath(), oldProgram().wstring());
  EXPECT_EQ(bytesOf(oldProgram()), "the old program");
  files.discardTemporary();
  EXPECT_TRUE(std::filesystem::exists(target()));
  files.discardOldProgram();
  EXPECT_FALSE(std::filesystem::exists(oldProgram()));
}

TEST_F(UpdateFilesTest, TheOldProgramComesBack) {
  ASSERT_TRUE(files.createTemporary());
  download(probeBytes());
  ASSERT_TRUE(files.replaceTarget());
  // restoreOldProgram moves ".old" back over the target. A second call fails because no ".old"
  // remains, and the target is left as it is.
  ASSERT_TRUE(files.restoreOldProgram());
  EXPECT_EQ(bytesOf(target()), "the old program");
  EXPECT_FALSE(std::filesystem::exists(oldProgram()));
  EXPECT_FALSE(files.restoreOldProgram());  // nothing left to put back
  EXPECT_EQ(bytesOf(target()), "the old program");
}

TEST_F(UpdateFilesTest, TheChecksReadTheFileItself) {
  const std::string program = probeBytes();
  const auto size = static_cast<std::int64_t>(program.size());
  ASSERT_TRUE(files.createTemporary());
  // The checks read the bytes on disk. Half the file is Incomplete, and the other half plus one
  // byte is Incomplete too, so the length must match exactly.
  download(program.substr(0, program.size() / 2));
  EXPECT_EQ(verify(files, size, program), DownloadVerdict::Incomplete);
  download(program.substr(program.size() / 2) + "x");
  EXPECT_EQ(verify(files, size, program), DownloadVerdict::Incomplete);

  const auto judged = [&](const std::string& name, const std::string& bytes, const ReleaseSignature& signature,
                          const EcP256PublicKey& key) {
    // Each case has its own UpdateFiles under its own name, so the fixture's temporary file is
    // untouched.
    UpdateFiles other(folder.path().wstring(), name);
    EXPECT_TRUE(other.createTemporary());
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(other.temporaryHandle(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    return other.verify(static_cast<std::int64_t>(bytes.size()), signature, "1.5", key);
  };
  const std::string html = "<html><body>404 Not Found</body></html>";
  // A correctly signed HTML page is still refused: being an executable is judged apart from the
  // signature.
  EXPECT_EQ(judged("page.exe", html, signer.sign("1.5", html), signer.publicKey()), DownloadVerdict::NotExecutable);

  // The same program built for another machine than the one running.
  std::string otherMachine = program;
  // The PE header offset is the little-endian 16-bit value at 0x3C. The machine field follows the
  // 4-byte "PE\0\0" signature, at pe+4 and pe+5, written low byte first.
  const auto pe = static_cast<unsigned char>(otherMachine[0x3C]) | static_cast<unsigned char>(otherMachine[0x3D]) << 8;
  // Chooses whichever of i386 and amd64 the running machine is not.
  const std::uint16_t foreign = runningMachine() == kMachineI386 ? kMachineAmd64 : kMachineI386;
  otherMachine[pe + 4] = static_cast<char>(foreign & 0xFF);
  otherMachine[pe + 5] = static_cast<char>(foreign >> 8);
  EXPECT_EQ(judged("other.exe", otherMachine, signer.sign("1.5", otherMachine), signer.publicKey()),
            DownloadVerdict::WrongMachine);

  // Signed by someone else, for another file, or as another version.
  const TestReleaseSigner stranger;
  std::string changed = program;
  changed.back() ^= 0x01;
  const struct {
    const char* name;
    ReleaseSignature signature;
    // A reference is enough here, since signer outlives the array.
    const EcP256PublicKey& key;
    DownloadVerdict verdict;
  } cases[] = {
      {"the publisher's", signer.sign("1.5", program), signer.publicKey(), DownloadVerdict::Complete},
      {"a stranger's", stranger.sign("1.5", program), signer.publicKey(), DownloadVerdict::BadSignature},
      {"of another file", signer.sign("1.5", changed), signer.publicKey(), DownloadVerdict::BadSignature},
      {"as another version", signer.sign("1.4", program), signer.publicKey(), DownloadVerdict::BadSignature},
  };
  // The same program bytes are judged each time; only the signature differs.
  for (const auto& c : cases) EXPECT_EQ(judged("signed.exe", program, c.signature, c.key), c.verdict) << c.name;
}

// The target is opened without FILE_SHARE_DELETE, so replaceTarget fails. The target, the
// temporary file and the absence of ".old" must all be as before. Once the handle closes at the
// brace, the same call succeeds.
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
    EXPECT_FALSE(std::filesystem::exists(oldProgram()));
  }
  EXPECT_TRUE(files.replaceTarget());
  EXPECT_TRUE(bytesOf(target()) == probeBytes());
}

// A folder in the temporary file's place makes createTemporary fail. That instance's
// discardTemporary must then leave the folder, since it did not create it.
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
  // After abandonTemporary the handle still accepts writes. The file is gone once discardTemporary
  // has run.
  ASSERT_TRUE(files.createTemporary());
  download("part");
  files.abandonTemporary();
  download(" and more");
  files.discardTemporary();
  EXPECT_FALSE(std::filesystem::exists(temporary()));
  EXPECT_EQ(bytesOf(target()), "the old program");
}

// The probe writes started.txt into the folder with its current folder. The expected line is the
// test process's own current folder, not the target's folder. Only a "cwd:" line is expected, with
// no "arg:" lines.
TEST_F(UpdateFilesTest, StartsTheNewProgramInTheCurrentFolderAndSeesItUp) {
  std::filesystem::copy_file(K3_UPDATER_PROBE, target(), std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(files.startTarget());
  const auto record = waitForStartedRecord(folder.path());
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, "cwd: " + currentFolderUtf8() + "\n");
}

// With probe-fails.txt present, the probe ends at once, and startTarget must report that as a
// failed start. The same holds for a file the system cannot run at all.
TEST_F(UpdateFilesTest, ANewProgramThatEndsAtOnceDidNotStart) {
  std::filesystem::copy_file(K3_UPDATER_PROBE, target(), std::filesystem::copy_options::overwrite_existing);
  writeBytes(folder.path() / "probe-fails.txt", "");
  EXPECT_FALSE(files.startTarget());
  // Not a program at all: the system cannot start it.
  writeBytes(target(), "not a program");
  EXPECT_FALSE(files.startTarget());
}

}  // namespace
}  // namespace k3::test
