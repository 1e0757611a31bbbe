// The course of an update over recorded steps: what happens in which order, what the user
// reads, that every failure ends without touching the program, and that a new program that
// does not start gives way to the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "text/GbkLiteral.h"
#include "platform/MessageBoxes.h"
#include "updater/UpdateFlow.h"
#include "updater/UpdaterTexts.h"

namespace k3 {
namespace {

// Stands in for UpdateSteps. Each action is appended to `calls` as a short word, so tests can
// compare the exact order. Answers come from the public fields set beforehand. Refresh and show
// are kept as state (refreshMs, shown) rather than as calls, so timer changes do not clutter the
// sequences.
class RecordedSteps : public UpdateSteps {
 public:
  void measureLength() override { calls.push_back("measureLength"); }
  void fetchSignature() override { calls.push_back("fetchSignature"); }
  bool createTemporaryFile() override {
    calls.push_back("createTemporaryFile");
    return temporaryFileCreated;
  }
  std::string temporaryFilePath() const override { return "C:\\k3\\a.exe.download"; }
  std::string targetPath() const override { return "C:\\k3\\a.exe"; }
  std::string oldProgramPath() const override { return "C:\\k3\\a.exe.old"; }
  void startDownload() override { calls.push_back("startDownload"); }
  // requestPause(false) is recorded as "goOn". The flow sends it before every startDownload, as
  // the expected sequences show.
  void requestPause(bool paused) override { calls.push_back(paused ? "pause" : "goOn"); }
  // Records the announced length and the version that the signature claims, so a test sees which
  // figures reached the check.
  DownloadVerdict verifyDownload(std::int64_t announced, const ReleaseSignature& signature) override {
    calls.push_back("verify " + std::to_string(announced) + " as " + signature.statement.version);
    return verdict;
  }
  // Each call takes one result from replaceResults. Once the queue is empty, every replace
  // succeeds, so a test lists only the failures before the first success.
  bool replaceTarget() override {
    calls.push_back("replace");
    if (replaceResults.empty()) return true;
    const bool replaced = replaceResults.front();
    replaceResults.pop_front();
    return replaced;
  }
  void retryReplaceLater(int ms) override { calls.push_back("retryLater " + std::to_string(ms)); }
  void startNewProgram() override { calls.push_back("start"); }
  bool restoreOldProgram() override {
    calls.push_back("restoreOld");
    return oldProgramRestored;
  }
  void discardOldProgram() override { calls.push_back("discardOld"); }
  // A refreshMs of 0 means no refresh is running.
  void startRefresh(int ms) override { refreshMs = ms; }
  void stopRefresh() override { refreshMs = 0; }
  void show(const UpdateView& view) override { shown = view; }
  // The exit code is recorded as a call, to check its place in the order, and kept in `ended`.
  void end(int exitCode) override {
    calls.push_back("end " + std::to_string(exitCode));
    ended = exitCode;
  }

  // Calls since the last look.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  bool temporaryFileCreated = true;
  DownloadVerdict verdict = DownloadVerdict::Complete;
  std::deque<bool> replaceResults;
  bool oldProgramRestored = true;
  int refreshMs = 0;
  UpdateView shown;
  std::optional<int> ended;
};

// Records the text and buttons of every message and answers from the queue in order, or Ok once it
// is empty. Every message is expected without an icon.
class ScriptedMessageBoxes : public MessageBoxes {
 public:
  MessageAnswer show(const std::string& text, MessageButtons buttons, MessageIcon icon) override {
    shown.push_back({text, buttons});
    EXPECT_EQ(icon, MessageIcon::None);
    if (answers.empty()) return MessageAnswer::Ok;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  struct Shown {
    std::string text;
    MessageButtons buttons;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  std::deque<MessageAnswer> answers;
};

// kTotal is 2 MiB, which is 2097152 bytes. It shows as "2.00M" and appears in the "verify" call.
constexpr std::int64_t kTotal = 2 * 1024 * 1024;
using Phase = UpdateFlow::Phase;

// A signature file for the release of `length` bytes offered as `version`.  Its key and
// digest are checked with the file (verifyDownload), not by the course.
std::string signatureText(const std::string& version = "1.5", std::int64_t length = kTotal) {
  // The digest and signature bytes are left empty. The course compares only the version and length
  // with what it expects.
  return signatureFileText(ReleaseSignature{ReleaseStatement{version, length, {}}, {}});
}

class UpdateFlowTest : public testing::Test {
 protected:
  // Started, measured, its signature read, and downloading.
  void startDownloading() {
    flow.start();
    flow.onLength(kTotal);
    flow.onSignature(signatureText(), 0);
    // Drops the calls so far, so tests see only what follows the start of the download.
    steps.take();
  }

  RecordedSteps steps;
  ScriptedMessageBoxes messages;
  // Signatures must name the offered version "1.5": the "1.4" case fails.
  UpdateFlow flow{UpdaterArguments{"k3"_gbk, "1.46", "1.5", "http://h/x.exe", "a.exe"}, steps, messages};
};

// Order: measure, fetch the signature, create the temporary file, then goOn before startDownload,
// with a refresh every 1000 ms.
TEST_F(UpdateFlowTest, MeasuresDownloadsChecksReplacesAndStarts) {
  flow.start();
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"measureLength"}));
  EXPECT_FALSE(steps.shown.pauseEnabled);
  flow.onLength(kTotal);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"fetchSignature"}));
  flow.onSignature(signatureText(), 0);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"createTemporaryFile", "goOn", "startDownload"}));
  EXPECT_EQ(steps.refreshMs, 1000);
  EXPECT_EQ(steps.shown.downloaded, "正在下载：0.00M/2.00M"_gbk);
  EXPECT_EQ(steps.shown.pauseCaption, "暂停下载"_gbk);
  EXPECT_TRUE(steps.shown.pauseEnabled);

  // At 1000 ms with kTotal/4 = 524288 bytes, the speed is 512 KB/s. The rest, 1536 KB, takes 3 s
  // at that speed, and the share is 250 permille.
  flow.onRefresh(1000, kTotal / 4);
  EXPECT_EQ(steps.shown.downloaded, "正在下载：0.50M/2.00M"_gbk);
  EXPECT_EQ(steps.shown.speed, "下载速度：512 KB/s"_gbk);
  EXPECT_EQ(steps.shown.elapsed, "已用时间：0时0分1秒"_gbk);
  EXPECT_EQ(steps.shown.remaining, "剩余时间：0时0分3秒"_gbk);
  EXPECT_EQ(steps.shown.permille, 250);

  // A Complete verdict goes straight on to replace and start with no message. The refresh stops,
  // and the display shows the whole length.
  flow.onDownloadEnded(DownloadEnd::Complete, 2500, kTotal);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"verify 2097152 as 1.5", "replace", "start"}));
  EXPECT_EQ(steps.refreshMs, 0);
  EXPECT_EQ(steps.shown.downloaded, "正在下载：2.00M/2.00M"_gbk);
  // The old program stays beside the new one until that one is up.
  EXPECT_EQ(flow.phase(), Phase::Starting);
  // A started program leads to discarding ".old" and exit code 0.
  flow.onNewProgramStarted(true);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"discardOld", "end 0"}));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(flow.phase(), Phase::Ended);
}

// Each case has its own steps, messages and flow, so no state carries over. Each must show one Ok
// message, end with code 1 and never start a download.
TEST_F(UpdateFlowTest, FailuresBeforeTheDownloadEndWithTheirMessage) {
  const std::string unsigned_ = "更新失败!无法获取新版本的签名，未经签名的程序不会安装！原程序未改动"_gbk;
  const std::string badlySigned = "更新失败!新版本的签名无效，文件可能被篡改！原程序未改动"_gbk;
  const struct {
    const char* name;
    std::optional<std::int64_t> length;
    std::optional<std::string> signature;
    bool temporaryFileCreated;
    std::string message;
  } cases[] = {
      {"no length", std::nullopt, signatureText(), true, "更新失败!无法获取文件长度！"_gbk},
      {"empty file", 0, signatureText(), true, "更新失败!无法获取文件长度！"_gbk},
      {"no signature", kTotal, std::nullopt, true, unsigned_},
      {"no signature file", kTotal, "<html>404 Not Found</html>\n", true, badlySigned},
      {"signed as another version", kTotal, signatureText("1.4"), true, badlySigned},
      {"signed for another length", kTotal, signatureText("1.5", kTotal - 1), true, badlySigned},
      {"temporary file", kTotal, signatureText(), false,
       "创建临时文件失败！文件可能被占用！请手动删除文件：C:\\k3\\a.exe.download"_gbk},
  };
  for (const auto& c : cases) {
    RecordedSteps steps;
    steps.temporaryFileCreated = c.temporaryFileCreated;
    ScriptedMessageBoxes messages;
    UpdateFlow flow{UpdaterArguments{"k3", "1.46", "1.5", "http://h/x.exe", "a.exe"}, steps, messages};
    flow.start();
    flow.onLength(c.length);
    flow.onSignature(c.signature, 0);
    EXPECT_EQ(messages.shown, (std::vector<ScriptedMessageBoxes::Shown>{{c.message, MessageButtons::Ok}})) << c.name;
    EXPECT_EQ(steps.ended, 1) << c.name;
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "startDownload"), 0) << c.name;
  }
}

// Any verdict other than Complete must prevent the replacement. So must a LengthChanged or
// WriteFailed end, even with a Complete verdict. Each case ends with code 1.
TEST_F(UpdateFlowTest, ADownloadThatMustNotReplaceTheProgram) {
  const struct {
    const char* name;
    DownloadEnd end;
    DownloadVerdict verdict;
    std::string message;
  } cases[] = {
      {"cut short", DownloadEnd::Complete, DownloadVerdict::Incomplete, "更新失败!下载的文件不完整！"_gbk},
      {"no program", DownloadEnd::Complete, DownloadVerdict::NotExecutable, "更新失败!下载的文件不是有效的程序！"_gbk},
      {"64-bit program for a 32-bit one", DownloadEnd::Complete, DownloadVerdict::WrongMachine,
       "更新失败!下载的程序不适用于本机的系统类型（32位/64位）！"_gbk},
      {"not signed by the publisher", DownloadEnd::Complete, DownloadVerdict::BadSignature,
       "更新失败!新版本的签名无效，文件可能被篡改！原程序未改动"_gbk},
      {"length changed", DownloadEnd::LengthChanged, DownloadVerdict::Complete, "更新失败!下载的文件不完整！"_gbk},
      {"disk full", DownloadEnd::WriteFailed, DownloadVerdict::Complete,
       "更新失败!写入临时文件失败，磁盘空间可能不足：C:\\k3\\a.exe.download"_gbk},
  };
  for (const auto& c : cases) {
    RecordedSteps steps;
    steps.verdict = c.verdict;
    ScriptedMessageBoxes messages;
    UpdateFlow flow{UpdaterArguments{"k3", "1.46", "1.5", "http://h/x.exe", "a.exe"}, steps, messages};
    flow.start();
    flow.onLength(kTotal);
    flow.onSignature(signatureText(), 0);
    flow.onDownloadEnded(c.end, 1000, kTotal);
    EXPECT_EQ(messages.shown, (std::vector<ScriptedMessageBoxes::Shown>{{c.message, MessageButtons::Ok}})) << c.name;
    EXPECT_EQ(std::count(steps.calls.begin(), steps.calls.end(), "replace"), 0) << c.name;
    EXPECT_EQ(steps.calls.back(), "end 1") << c.name;
  }
}

TEST_F(UpdateFlowTest, AnInterruptedDownloadIsResumedOnRetry) {
  startDownloading();
  // An interruption asks Retry or Cancel. Retry starts a new request with goOn and the refresh
  // timer again and stays Downloading; Cancel ends with code 1.
  messages.answers = {MessageAnswer::Retry};
  flow.onDownloadEnded(DownloadEnd::Interrupted, 3000, kTotal / 2);
  EXPECT_EQ(messages.shown, (std::vector<ScriptedMessageBoxes::Shown>{
                                {"文件下载中断!请检查网络连接后重试"_gbk, MessageButtons::RetryCancel}}));
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"goOn", "startDownload"}));
  EXPECT_EQ(steps.refreshMs, 1000);
  EXPECT_EQ(flow.phase(), Phase::Downloading);

  messages.answers = {MessageAnswer::Cancel};
  flow.onDownloadEnded(DownloadEnd::Interrupted, 4000, kTotal / 2);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"end 1"}));
  EXPECT_EQ(flow.phase(), Phase::Ended);
}

TEST_F(UpdateFlowTest, PauseAndResume) {
  startDownloading();
  flow.onRefresh(1000, 100 * 1024);
  // A pause sends "pause" and stops the refresh. The speed then shows "0 KB" without "/s", and the
  // button offers to go on.
  flow.onPauseButton(1500, 150 * 1024);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"pause"}));
  EXPECT_EQ(steps.refreshMs, 0);
  EXPECT_EQ(steps.shown.speed, "下载速度：0 KB"_gbk);
  EXPECT_EQ(steps.shown.pauseCaption, "继续下载"_gbk);
  EXPECT_EQ(flow.phase(), Phase::Paused);

  // The request's Paused end and a refresh during the pause change nothing.
  flow.onDownloadEnded(DownloadEnd::Paused, 1600, 160 * 1024);
  flow.onRefresh(2000, 160 * 1024);
  EXPECT_TRUE(steps.take().empty());
  EXPECT_EQ(steps.shown.speed, "下载速度：0 KB"_gbk);

  flow.onPauseButton(60'000, 160 * 1024);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"goOn", "startDownload"}));
  EXPECT_EQ(steps.refreshMs, 1000);
  EXPECT_EQ(steps.shown.pauseCaption, "暂停下载"_gbk);
  // Time running is 0 to 1500 ms plus 60000 to 61000 ms, which is 2.5 s. It is shown as 2 s, and
  // the 58.5 s pause is left out.
  flow.onRefresh(61'000, 260 * 1024);
  EXPECT_EQ(steps.shown.elapsed, "已用时间：0时0分2秒"_gbk);  // the pause does not count
}

TEST_F(UpdateFlowTest, AResumeBeforeTheDownloadStoppedGoesOn) {
  startDownloading();
  // The resume comes 100 ms after the pause, before the request has reported its end.
  flow.onPauseButton(1000, 10);
  flow.onPauseButton(1100, 10);
  // The running request was told to go on; no second one.
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"pause", "goOn"}));
  // It had stopped already: its end starts the next one.
  flow.onDownloadEnded(DownloadEnd::Paused, 1200, 10);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"goOn", "startDownload"}));
  EXPECT_EQ(flow.phase(), Phase::Downloading);
}

TEST_F(UpdateFlowTest, AFailureWhilePausedWaitsForTheResume) {
  startDownloading();
  flow.onPauseButton(1000, 10);
  steps.take();
  // An interruption while paused shows no message and does nothing. The resume button then starts
  // a new request.
  flow.onDownloadEnded(DownloadEnd::Interrupted, 1100, 10);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(steps.take().empty());
  flow.onPauseButton(2000, 10);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"goOn", "startDownload"}));
}

TEST_F(UpdateFlowTest, TheOldProgramMayStillBeEnding) {
  startDownloading();
  // Two failed replaces each schedule a retry 300 ms later through onReplaceRetry. The third
  // succeeds and the new program starts.
  steps.replaceResults = {false, false, true};
  flow.onDownloadEnded(DownloadEnd::Complete, 1000, kTotal);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"verify 2097152 as 1.5", "replace", "retryLater 300"}));
  flow.onReplaceRetry();
  flow.onReplaceRetry();
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"replace", "retryLater 300", "replace", "start"}));
  flow.onNewProgramStarted(true);
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"discardOld", "end 0"}));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(UpdateFlowTest, AProgramThatStaysInUseIsLeftAfterAsking) {
  startDownloading();
  // After kQuietReplaceAttempts silent failures the user is asked. Retry gives another round of
  // the same size, and Cancel ends with code 1. onDownloadEnded makes the first attempt, so the
  // loop adds the other 2k-1.
  steps.replaceResults = std::deque<bool>(2 * UpdateFlow::kQuietReplaceAttempts, false);
  messages.answers = {MessageAnswer::Retry, MessageAnswer::Cancel};
  flow.onDownloadEnded(DownloadEnd::Complete, 1000, kTotal);
  for (int i = 1; i < 2 * UpdateFlow::kQuietReplaceAttempts; ++i) flow.onReplaceRetry();
  const auto calls = steps.take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "replace"), 2 * UpdateFlow::kQuietReplaceAttempts);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), 0);
  EXPECT_EQ(calls.back(), "end 1");
  const ScriptedMessageBoxes::Shown asked{"替换原文件失败!文件可能被占用!请尝试解除文件占用并重试"_gbk,
                                          MessageButtons::RetryCancel};
  EXPECT_EQ(messages.shown, (std::vector<ScriptedMessageBoxes::Shown>{asked, asked}));
}

// A new program that does not start leads to restoring the old one and exit code 1. The message
// says whether the old one is back under its name or still in ".old".
TEST_F(UpdateFlowTest, ANewProgramThatWillNotStartGivesWayToTheOldOne) {
  const struct {
    const char* name;
    bool restored;
    std::string message;
  } cases[] = {
      {"put back", true, "更新失败!新版本无法启动，已恢复原来的版本：C:\\k3\\a.exe"_gbk},
      {"kept aside", false,
       "更新失败!新版本无法启动，原来的版本保存在：C:\\k3\\a.exe.old\r\n请将它改回原来的文件名后使用"_gbk},
  };
  for (const auto& c : cases) {
    RecordedSteps steps;
    steps.oldProgramRestored = c.restored;
    ScriptedMessageBoxes messages;
    UpdateFlow flow{UpdaterArguments{"k3", "1.46", "1.5", "http://h/x.exe", "a.exe"}, steps, messages};
    flow.start();
    flow.onLength(kTotal);
    flow.onSignature(signatureText(), 0);
    flow.onDownloadEnded(DownloadEnd::Complete, 1000, kTotal);
    // During the start a close request is refused, so the outcome is still handled.
    EXPECT_FALSE(flow.onCloseRequest()) << c.name << ": the start is not cut short";
    steps.take();
    flow.onNewProgramStarted(false);
    EXPECT_EQ(steps.take(), (std::vector<std::string>{"restoreOld", "end 1"})) << c.name;
    EXPECT_EQ(messages.shown, (std::vector<ScriptedMessageBoxes::Shown>{{c.message, MessageButtons::Ok}})) << c.name;
  }
}

// Closing while downloading ends with code 1 at once, and a later end of that request is ignored.
TEST_F(UpdateFlowTest, ClosingTheWindowAbandonsTheUpdateButNotAReplacement) {
  startDownloading();
  EXPECT_TRUE(flow.onCloseRequest());
  EXPECT_EQ(steps.take(), (std::vector<std::string>{"end 1"}));
  // A late end of the stopped request changes nothing.
  flow.onDownloadEnded(DownloadEnd::Paused, 1000, 10);
  EXPECT_TRUE(steps.take().empty());

  RecordedSteps replacing;
  replacing.replaceResults = {false};
  UpdateFlow other{UpdaterArguments{"k3", "1.46", "1.5", "http://h/x.exe", "a.exe"}, replacing, messages};
  other.start();
  other.onLength(kTotal);
  other.onSignature(signatureText(), 0);
  other.onDownloadEnded(DownloadEnd::Complete, 1000, kTotal);
  // While replacing or starting, a close request returns false and the course goes on to exit code
  // 0.
  EXPECT_FALSE(other.onCloseRequest());
  EXPECT_EQ(other.phase(), Phase::Replacing);
  other.onReplaceRetry();
  EXPECT_FALSE(other.onCloseRequest());
  EXPECT_EQ(other.phase(), Phase::Starting);
  other.onNewProgramStarted(true);
  EXPECT_EQ(replacing.ended, 0);
}

}  // namespace
}  // namespace k3
