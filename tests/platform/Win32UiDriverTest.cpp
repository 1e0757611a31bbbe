// The UI driver against real windows of another process: designview shows the main and the
// group-send window with sample contents, and the driver reads and operates them the way
// the end-to-end tests do.  Needs a display.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace k3 {
namespace {

// The first call, with no output buffer, returns the length in UTF-16 units; the second fills a
// string of exactly that size. An empty input gives length 0 and an empty string.
std::wstring fromUtf8(const std::string& text) {
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The build gives Linux paths; under Wine the root is drive Z:.
std::wstring programPath(const char* path) {
  std::wstring wide = fromUtf8(path);
  // Only absolute Linux paths are mapped: "/tmp/a/b" becomes "Z:\tmp\a\b"; any other path passes
  // through unchanged.
  if (!wide.empty() && wide[0] == L'/') {
    for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
    wide = L"Z:" + wide;
  }
  return wide;
}

// Each part is wrapped in double quotes so captions and arguments with spaces stay one argument,
// e.g. program P with {"text", "a b"} gives "P" "text" "a b", each in quotes.
std::wstring commandLine(const std::wstring& program, const std::vector<std::string>& arguments) {
  std::wstring line = L"\"" + program + L"\"";
  for (const std::string& argument : arguments) line += L" \"" + fromUtf8(argument) + L"\"";
  return line;
}

struct Result {
  // Starts at 99, a code the driver is not expected to return, so a driver that never started is
  // not mistaken for a 0, 1 or 2.
  DWORD code = 99;
  std::string out;  // UTF-8 as the driver writes it
  // Splits on '\n' only, so a '\r' stays in its line; a trailing newline adds no empty last line:
  // "a\nb\n" gives {"a", "b"}, while "a\n\nb" keeps the empty middle line.
  std::vector<std::string> lines() const {
    std::vector<std::string> all;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      all.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return all;
  }
};

Result runDriver(const std::vector<std::string>& arguments) {
  // Inheritable handles, so the child can receive the pipe's write end as its standard output.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  // Without a pipe the default Result comes back: code 99 and no output.
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // Only standard output is redirected; standard error and input are the test process's own.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  // K3_UIDRIVER is the driver's path as the build gives it.
  std::wstring line = commandLine(programPath(K3_UIDRIVER), arguments);
  // bInheritHandles is TRUE so the write end reaches the child.
  const BOOL started =
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  ::CloseHandle(writeEnd);
  Result result;
  // The whole output is read before waiting for the exit, so a child writing more than the pipe
  // holds cannot block the wait.
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) result.out.append(buffer, got);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &result.code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(readEnd);
  return result;
}

// Asks until `done` or the time is up: the driver's clicks are posted, so their effects
// come a moment later.
bool eventually(const std::function<bool()>& done) {
  // A 5-second budget polled every 100 ms; done is asked again before each deadline check.
  const ULONGLONG deadline = ::GetTickCount64() + 5000;
  while (!done()) {
    if (::GetTickCount64() > deadline) return false;
    ::Sleep(100);
  }
  return true;
}

// The two designview processes start once for the whole suite, so whatever one test changes in
// them (ticks, texts, checked states) is what later tests find.
class Win32UiDriverTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id makes the captions unique, so the driver finds these windows and not those of
    // another test run.
    const std::string suffix = std::to_string(::GetCurrentProcessId());
    mainCaption = "驱动测试主窗口" + suffix;
    groupCaption = "驱动测试群发" + suffix;
    main = start("MainWindow", mainCaption);
    group = start("GroupSendWindow", groupCaption);
  }
  static void TearDownTestSuite() {
    // Each process that started is killed and its handles closed; one that failed to start has a
    // null hProcess and is skipped.
    for (PROCESS_INFORMATION* process : {&main, &group}) {
      if (!process->hProcess) continue;
      ::TerminateProcess(process->hProcess, 0);
      ::WaitForSingleObject(process->hProcess, 5000);
      ::CloseHandle(process->hThread);
      ::CloseHandle(process->hProcess);
      *process = {};
    }
  }
  // Does not wait for the window to appear; the first driver call of a test passes --timeout 30 to
  // wait for it instead.
  static PROCESS_INFORMATION start(const char* design, const std::string& caption) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine(programPath(K3_DESIGNVIEW), {design, "--caption", caption});
    // EXPECT rather than ASSERT, since this function returns a value; on failure the returned
    // PROCESS_INFORMATION stays zeroed.
    EXPECT_TRUE(
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    return process;
  }

  static inline std::string mainCaption;
  static inline std::string groupCaption;
  static inline PROCESS_INFORMATION main{};
  static inline PROCESS_INFORMATION group{};
};

// Each output line holds id, class, visible, checked, design name and text, separated by tabs.
TEST_F(Win32UiDriverTest, ControlsListsEveryControlWithIdClassStateDesignNameAndText) {
  // The first call of a test waits up to 30 seconds for the designview window to show.
  const Result result = runDriver({"controls", mainCaption, "--timeout", "30"});
  ASSERT_EQ(result.code, 0u);
  const std::vector<std::string> lines = result.lines();
  const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("5\tStatic\t1\t0\t透明标签_当前期号\t当前期号:20240601-042"));
  EXPECT_TRUE(has("28\tButton\t0\t0\t超级按钮_公式\t后一单双"));  // the hidden template
  EXPECT_TRUE(has("29\tScrollBar\t0\t0\t多功能条_计划\t"));
  EXPECT_TRUE(has("36\tButton\t1\t1\t\t红马计划"));  // a checked copy: no design name of its own
  // The first control listed has id 1.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().substr(0, 2), "1\t");
}

TEST_F(Win32UiDriverTest, TextsAreReadByDesignNameAndAwaited) {
  // The driver ends its output with a newline, and the issue label is found by its design name.
  EXPECT_EQ(runDriver({"text", mainCaption, "透明标签_当前期号", "--timeout", "30"}).out, "当前期号:20240601-042\n");
  const Result plan = runDriver({"text", mainCaption, "编辑框_计划"});
  // A multi-line edit's text comes back with its CRLF line ends intact.
  EXPECT_NE(plan.out.find("【和值单双】计划员:红马计划\r\n"), std::string::npos);
  EXPECT_EQ(runDriver({"text", mainCaption, "组合框_公式期数"}).out, "3\n");

  // wait-text exits 0 once the text matches: exactly by default, or as a substring with
  // --contains.
  EXPECT_EQ(runDriver({"wait-text", mainCaption, "透明标签_开奖1", "1"}).code, 0u);
  EXPECT_EQ(runDriver({"wait-text", mainCaption, "透明标签_当前期号", "20240601", "--contains"}).code, 0u);
  // With a 0.3-second timeout the wait gives up with code 1 and prints the text it last saw.
  const Result never = runDriver({"wait-text", mainCaption, "透明标签_开奖1", "9", "--timeout", "0.3"});
  EXPECT_EQ(never.code, 1u);
  EXPECT_EQ(never.out, "1\n");  // the text it had
}

TEST_F(Win32UiDriverTest, AClickTogglesACopyFoundByItsCaption) {
  // Selects the control by its caption inside 画板1 rather than by a design name, as copies have
  // none of their own.
  const std::vector<std::string> formula = {mainCaption, "--caption", "和值大小", "--in", "画板1", "--timeout", "30"};
  const auto checked = [&] {
    std::vector<std::string> arguments = {"checked"};
    arguments.insert(arguments.end(), formula.begin(), formula.end());
    return runDriver(arguments).out;
  };
  ASSERT_EQ(checked(), "0\n");
  std::vector<std::string> click = {"click"};
  click.insert(click.end(), formula.begin(), formula.end());
  EXPECT_EQ(runDriver(click).code, 0u);
  // The click is posted, so the checked state is polled until it flips.
  EXPECT_TRUE(eventually([&] { return checked() == "1\n"; }));

  // Not clickable as a user could not: a hidden template, a label, a name the design lacks.
  EXPECT_EQ(runDriver({"click", mainCaption, "超级按钮_公式", "--timeout", "0.2"}).code, 1u);
  EXPECT_EQ(runDriver({"click", mainCaption, "透明标签4", "--timeout", "0.2"}).code, 1u);
  EXPECT_EQ(runDriver({"click", mainCaption, "没有这个", "--timeout", "0.2"}).code, 1u);
  // A window caption that no window has fails the same way.
  EXPECT_EQ(runDriver({"click", "没有这个窗口", "超级按钮_复制", "--timeout", "0.2"}).code, 1u);
}

// Rows come one per line: the issue, a tab, then the numbers.
TEST_F(Win32UiDriverTest, RowsOfAnotherProcesssListViewAreReadNewestFirst) {
  const Result rows = runDriver({"rows", mainCaption, "超级列表框_历史开奖", "--timeout", "30"});
  ASSERT_EQ(rows.code, 0u);
  const std::vector<std::string> lines = rows.lines();
  // 42 rows, newest first: from 20240601-042 down to 20240601-001.
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines.front().substr(0, 13), "20240601-042\t");
  EXPECT_EQ(lines.back().substr(0, 13), "20240601-001\t");
  EXPECT_EQ(lines.front().size(), 18u);  // issue, tab and a,b,c
}

TEST_F(Win32UiDriverTest, CheckListItemsAreTickedAndSelected) {
  // With --states each row starts with two flags, ticked and then selected, as the checks below
  // show.
  const auto rows = [&] { return runDriver({"rows", groupCaption, "选择列表框1", "--states", "--timeout", "30"}); };
  std::vector<std::string> before = rows().lines();
  ASSERT_EQ(before.size(), 5u);
  EXPECT_EQ(before[0], "0\t0\t快3交流群");
  EXPECT_EQ(before[1], "1\t0\t江苏快3计划一群");

  // Row indexes are 1-based: ticking 1 sets the first flag of before[0], and selecting row 4 marks
  // after[3].
  EXPECT_EQ(runDriver({"tick", groupCaption, "选择列表框1", "1"}).code, 0u);
  EXPECT_EQ(runDriver({"tick", groupCaption, "选择列表框1", "2", "--off"}).code, 0u);
  EXPECT_EQ(runDriver({"select-row", groupCaption, "选择列表框1", "4"}).code, 0u);
  const std::vector<std::string> after = rows().lines();
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ(after[0], "1\t0\t快3交流群");
  EXPECT_EQ(after[1], "0\t0\t江苏快3计划一群");
  EXPECT_EQ(after[3], "0\t1\t文件传输助手");

  // Index 6 is beyond the five rows and fails with 1; "x" is not a number at all, a usage error
  // with 2.
  EXPECT_EQ(runDriver({"tick", groupCaption, "选择列表框1", "6"}).code, 1u);
  EXPECT_EQ(runDriver({"tick", groupCaption, "选择列表框1", "x"}).code, 2u);
}

TEST_F(Win32UiDriverTest, EditBoxesTakeTypedAndSetText) {
  ASSERT_EQ(runDriver({"set-text", groupCaption, "编辑框2", "结束语：祝好运", "--timeout", "30"}).code, 0u);
  EXPECT_EQ(runDriver({"text", groupCaption, "编辑框2"}).out, "结束语：祝好运\n");
  // --select-all makes the typed text replace everything in the box.
  EXPECT_EQ(runDriver({"type", groupCaption, "编辑框2", "新的", "--select-all"}).code, 0u);
  EXPECT_EQ(runDriver({"wait-text", groupCaption, "编辑框2", "新的"}).code, 0u);
  // Character codes: Backspace removes the last character.
  EXPECT_EQ(runDriver({"type", groupCaption, "编辑框2", "--codes", "8"}).code, 0u);
  // Of "新的", only "新" is left after the Backspace.
  EXPECT_EQ(runDriver({"wait-text", groupCaption, "编辑框2", "新"}).code, 0u);
  // A check list takes no set-text: code 1.
  EXPECT_EQ(runDriver({"set-text", groupCaption, "选择列表框1", "x"}).code, 1u);
}

TEST_F(Win32UiDriverTest, MessageBoxesOfAProgramAreReadAndAnswered) {
  // Clicking the save button opens a message box in designview.
  ASSERT_EQ(runDriver({"click", groupCaption, "超级按钮_保存", "--timeout", "30"}).code, 0u);
  // message-box prints the box's text without answering it.
  ASSERT_EQ(runDriver({"message-box", "--of", groupCaption, "--timeout", "10"}).out, "已保存\n");
  // The box blocks its window: a user cannot click there meanwhile, nor can the driver.
  EXPECT_EQ(runDriver({"click", groupCaption, "超级按钮_保存"}).code, 1u);
  // --press cancel answers the box, and its text is printed as before.
  const Result box = runDriver({"message-box", "--of", groupCaption, "--press", "cancel", "--timeout", "10"});
  EXPECT_EQ(box.code, 0u);
  EXPECT_EQ(box.out, "已保存\n");
  // designview puts the pressed answer into 编辑框2.
  EXPECT_EQ(runDriver({"wait-text", groupCaption, "编辑框2", "cancel"}).code, 0u);
  // With the box gone there is nothing to find, so code 1; an unknown button name is a usage
  // error, code 2.
  EXPECT_EQ(runDriver({"message-box", "--of", groupCaption, "--timeout", "0.2"}).code, 1u);
  EXPECT_EQ(runDriver({"message-box", "--press", "maybe"}).code, 2u);
}

TEST_F(Win32UiDriverTest, ComboBalloonAndClipboard) {
  // Index 0 selects the first item, whose text is "1".
  ASSERT_EQ(runDriver({"select-combo", mainCaption, "组合框_公式期数", "0", "--timeout", "30"}).code, 0u);
  EXPECT_EQ(runDriver({"text", mainCaption, "组合框_公式期数"}).out, "1\n");
  // Index 3 is past the last item, so the selection fails with code 1.
  EXPECT_EQ(runDriver({"select-combo", mainCaption, "组合框_公式期数", "3"}).code, 1u);

  ASSERT_EQ(runDriver({"click", mainCaption, "超级按钮_复制"}).code, 0u);
  // Clicking the copy button shows a balloon, whose text the driver reads.
  EXPECT_EQ(runDriver({"balloon", mainCaption}).out, "已复制到剪辑版\n");

  // The clipboard round trip keeps the CRLF inside; the driver adds only its closing newline.
  ASSERT_EQ(runDriver({"clipboard", "--set", "剪贴板里的计划\r\n第二行"}).code, 0u);
  EXPECT_EQ(runDriver({"clipboard"}).out, "剪贴板里的计划\r\n第二行\n");
}

TEST_F(Win32UiDriverTest, UsageErrorsAreTold) {
  // Each of these is a usage error: a missing argument, an unknown design, a timeout that is not a
  // number, an unknown command.
  EXPECT_EQ(runDriver({"text", mainCaption}).code, 2u);
  EXPECT_EQ(runDriver({"text", mainCaption, "标签1", "--design", "NoSuchWindow"}).code, 2u);
  EXPECT_EQ(runDriver({"wait-text", mainCaption, "标签1", "x", "--timeout", "soon"}).code, 2u);
  EXPECT_EQ(runDriver({"no-such-command"}).code, 2u);
}

}  // namespace
}  // namespace k3
