// Benchmark (not a test): what the Windows program keeps per draw, measured from inside.  The
// real program (its objects, the Win32 toolkit, the desktop and clipboard, files) runs in this
// process; only the data service (in memory) and the clock (moved by hand) stand in, so the
// draws come as fast as the program takes them.  Plans are chosen and every draw is
// group-sent to stand-in chat windows (chatfixture, in processes of their own).  After every
// draw it prints what the process holds: the busy bytes of every heap (what is allocated,
// whoever allocated it), the bytes of our own C++ allocations, the GDI and USER objects, and
// the private bytes; at the end the growth per draw after the warm-up, by least squares.
//
//   drawmemory_bench CHATFIXTURE.exe [--draws N] [--chats N] [--text]
//
// Under Wine:  xvfb-run -a wine build/win64/bin/drawmemory_bench.exe build/win64/bin/chatfixture.exe
#include <windows.h>
// The process and list-view calls need the Windows types first.
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "app/LongLivedObjects.h"
#include "data/service/DrawSchedule.h"
#include "grid/ButtonMatrix.h"
#include "groupsend/GroupSendWindow.h"
#include "groupsend/PlanBroadcastList.h"
#include "groupsend/PlanMessages.h"
#include "mainwindow/MainWindowHandlers.h"
#include "mainwindow/MainWindowParts.h"
#include "plan/FormulaNameDispatch.h"
#include "platform/PlatformServices.h"
#include "platform/win32/base/WideText.h"
#include "platform/win32/clipboard/Win32Clipboard.h"
#include "platform/win32/desktop/Win32DesktopWindows.h"
#include "platform/win32/desktop/Win32Shell.h"
#include "platform/win32/system/Win32FileSystem.h"
#include "platform/win32/ui/Win32UiToolkit.h"
#include "settings/AppInfo.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeDataService.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "text/GbkLiteral.h"

namespace {

// Running total of the bytes held by C++ allocations in this process; the replaced global new and
// delete below add and subtract each block's size, so the "ours" column covers the program's
// objects and the standard containers alike, and it is atomic so concurrent news and deletes keep
// one consistent total.
std::atomic<long long> ourBytes{0};

// Counts the usable size the CRT reports for the block rather than the requested size, and release
// subtracts the same _msize, which keeps the two sides symmetric; a null block from a failed
// malloc passes through uncounted.
void* counted(void* block) {
  if (block) ourBytes += static_cast<long long>(_msize(block));
  return block;
}

// Null is a no-op, as delete of null must be, and the size is read before free because a released
// block can no longer be asked.
void release(void* block) {
  if (!block) return;
  ourBytes -= static_cast<long long>(_msize(block));
  std::free(block);
}

// A zero-byte request becomes one byte so malloc returns a distinct block as operator new
// requires; an exhausted malloc throws bad_alloc, as the throwing forms must.
void* allocate(std::size_t size) {
  if (void* block = counted(std::malloc(size ? size : 1))) return block;
  throw std::bad_alloc();
}

}  // namespace

// Every form goes through malloc and free with counting, so a block from any new form can be
// released by any delete form; the sized deletes ignore the size and rely on _msize, and the
// nothrow forms return null instead of throwing.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(std::malloc(size ? size : 1)); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace k3 {
namespace {

// Draws in one simulated day: after this many the serial moves to the next date and the issue
// restarts at 001.
constexpr int kDrawsPerDay = 82;
// Samples before this index are left out of the per-draw slopes, so the fit sees only the later
// draws.
constexpr int kWarmUp = 20;

// One output row, taken after a draw has arrived and the message loop has run on for a while.
struct Sample {
  long long heapBusy = 0;  // every heap of the process
  long long ours = 0;      // our C++ allocations
  long long gdiObjects = 0;
  long long userObjects = 0;
  long long privateBytes = 0;
  long long messageLines = 0;  // of the message the draw sent, which sets the picture's height
};

// Sums the data bytes of busy blocks over the heaps GetProcessHeaps lists, up to 256 of them; each
// heap is locked while it is walked and skipped if it cannot be locked, and free blocks and block
// overhead are not counted.
long long heapBusyBytes() {
  std::vector<HANDLE> heaps(256);
  const DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  long long busy = 0;
  // GetProcessHeaps returns the full heap count even when that exceeds the buffer, so the loop
  // also stops at the buffer size.
  for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
    if (!::HeapLock(heaps[i])) continue;
    // A zeroed entry starts the walk at the heap's first block; HeapWalk returning false ends it.
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
    }
    ::HeapUnlock(heaps[i]);
  }
  return busy;
}

Sample sampleNow() {
  Sample sample;
  sample.heapBusy = heapBusyBytes();
  sample.ours = ourBytes.load();
  sample.gdiObjects = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  sample.userObjects = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  // The extended counters are passed through the base type with their own size so PrivateUsage
  // gets filled; if the call fails, privateBytes stays 0.
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
    sample.privateBytes = static_cast<long long>(counters.PrivateUsage);
  }
  return sample;
}

// Runs the message loop for a while, as the program's own loop would.
void runFor(DWORD milliseconds) {
  // The deadline is taken from the real tick count, not the program's clock, which the benchmark
  // moves by hand; each round waits for input or for the rest of the time, then dispatches
  // everything queued.
  const ULONGLONG end = ::GetTickCount64() + milliseconds;
  for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

// Starts one chat process with its class, title and position on the command line, closes the
// handles at once and leaves it running, then waits up to 30 seconds (300 rounds of 100 ms,
// pumping messages) for a window with that class and title.
bool startChatWindow(const std::wstring& fixture, const std::wstring& className, const std::wstring& title, int y) {
  std::wstring line =
      L"\"" + fixture + L"\" --class " + className + L" --title " + title + L" --at 700," + std::to_wstring(y);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command-line buffer, hence the non-const data of the string.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  for (int waited = 0; waited < 30000; waited += 100) {
    if (::FindWindowW(className.c_str(), title.c_str())) return true;
    runFor(100);
  }
  return false;
}

// The next draw of the simulated service: issue number `serial` counted from 2026-12-11 001.
std::string newestDrawText(int serial, unsigned& seed) {
  // Draw number n falls 10 minutes per draw after 08:40; for example, number 82 gives
  // 8*60+40+81*10 = 1330 minutes, that is 22:10:00.
  const auto timeOf = [](int number) {
    const int minutes = 8 * 60 + 40 + (number - 1) * 10;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:00", minutes / 60 % 24, minutes % 60);
    return std::string(text);
  };
  // For example, serial 81 is day 0, number 82, and the next draw, serial 82, is day 1, number 1.
  const int day = serial / kDrawsPerDay, number = serial % kDrawsPerDay + 1;
  const int nextDay = (serial + 1) / kDrawsPerDay, nextNumber = (serial + 1) % kDrawsPerDay + 1;
  // A linear congruential step; three numbers from 1 to 6 come from different bit ranges of the
  // new seed, and their sum is the draw value.
  seed = seed * 1103515245u + 12345u;
  const int a = static_cast<int>(seed >> 16) % 6 + 1, b = static_cast<int>(seed >> 20) % 6 + 1,
            c = static_cast<int>(seed >> 24) % 6 + 1;
  char text[200];
  // Eight items separated by "| |": prefix, issue, time, numbers and sum of this draw, then
  // prefix, issue and time of the next, as fillDrawPair expects; the day of the month cycles
  // through 11 to 29.
  std::snprintf(text, sizeof text,
                "202612%02d| |%03d| |2026-12-%02d %s| |%d,%d,%d| |%d| |202612%02d| |%03d| |2026-12-%02d %s",
                11 + day % 19, number, 11 + day % 19, timeOf(number).c_str(), a, b, c, a + b + c, 11 + nextDay % 19,
                nextNumber, 11 + nextDay % 19, timeOf(nextNumber).c_str());
  return text;
}

// The same prefix and issue as newestDrawText gives, e.g. serial 41 gives "20261211042".
std::string issueOf(int serial) {
  char text[32];
  std::snprintf(text, sizeof text, "202612%02d%03d", 11 + serial / kDrawsPerDay % 19, serial % kDrawsPerDay + 1);
  return text;
}

int run(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fwprintf(stderr, L"usage: drawmemory_bench CHATFIXTURE.exe [--draws N] [--chats N] [--text]\n");
    return 2;
  }
  const std::wstring fixture = argv[1];
  // Defaults are two days of draws and two chats; a non-numeric count reads as 0.
  int draws = 2 * kDrawsPerDay, chats = 2;
  bool text = false;
  for (int i = 2; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--draws" && i + 1 < argc)
      draws = std::wcstol(argv[++i], nullptr, 10);
    else if (option == L"--chats" && i + 1 < argc)
      chats = std::wcstol(argv[++i], nullptr, 10);
    else if (option == L"--text")
      text = true;
  }

  // The settings and the delivery record go to a folder of the benchmark's own.
  wchar_t temp[MAX_PATH];
  // GetTempPathW's returned length cuts the buffer to the path; an already existing folder is
  // fine, and the current directory moves there so relative paths resolve inside it.
  const std::wstring folder = std::wstring(temp, ::GetTempPathW(MAX_PATH, temp)) + L"k3-drawmemory";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  ::SetCurrentDirectoryW(folder.c_str());

  Win32FileSystem files;
  test::RecordingMessageBoxes messages;
  Win32UiToolkit ui(::GetModuleHandleW(nullptr));
  test::FakeDataService service;
  test::FakeClock clock;
  Win32Clipboard clipboard;
  Win32Shell shell;
  Win32DesktopWindows desktop;
  const PlatformServices platform{
      files, messages, ui, service, clock, clipboard, shell, desktop, [](int code) { std::exit(code); }};
  std::string recent;
  // Fifty rows of five "|+|" fields joined by "\r\n", serials 40 down to -9; negative serials fall
  // on the 10th with numbers wrapped to the day's end, e.g. serial -1 gives ((-1 % 82) + 82) % 82
  // + 1 = 82.
  for (int i = 0; i < 50; ++i) {
    // 041 of 2026-12-11 and the 49 draws before it, newest first.
    const int serial = 40 - i;
    const int day = serial < 0 ? -1 : 0, number = (serial % kDrawsPerDay + kDrawsPerDay) % kDrawsPerDay + 1;
    char line[96];
    // The numbers follow from the issue number, and the sum adds 3 for the three +1s: number 41
    // gives 6, 1, 3 and 5+0+2+3 = 10.
    std::snprintf(line, sizeof line, "%s202612%02d|+|%03d|+|2026-12-%02d 12:00:00|+|%d,%d,%d|+|%d", i ? "\r\n" : "",
                  11 + day, number, 11 + day, number % 6 + 1, number / 6 % 6 + 1, (number + 3) % 6 + 1,
                  number % 6 + number / 6 % 6 + (number + 3) % 6 + 3);
    recent += line;
  }
  service.setRecentDraws(recent);

  for (int chat = 0; chat < chats; ++chat) {
    // Each chat window opens 40 pixels below the last; the first one that fails to appear ends the
    // run.
    if (!startChatWindow(fixture, L"TXGuiFoundation", L"计划交流群" + std::to_wstring(chat + 1), 20 + 40 * chat)) {
      std::fwprintf(stderr, L"the chat window %d did not open\n", chat + 1);
      return 1;
    }
  }

  // The benchmark does the start steps itself here: the exit callback ends the process with 0, the
  // formula names are compiled and the app info is filled before the main window loads.
  LongLivedObjects objects(platform, [] { std::exit(0); });
  objects.first.formulaNames->compile();
  *objects.first.appInfo = AppInfo::builtIn();
  MainWindowHandlers handlers(*objects.mainWindowParts, *objects.controller);
  const WindowId main = ui.loadWindow(mainWindowDesign(), handlers);
  runFor(2000);
  // The window counts as loaded only once the program has set windowReady during the two seconds
  // of message loop.
  if (objects.first.windowReady != 1) {
    std::fwprintf(stderr, L"the main window did not load\n");
    return 1;
  }

  // Four formulas, as a user ticks them.
  std::vector<ControlRef> buttons;
  // Buttons are clicked through BM_CLICK so the program's own handlers run; the run stops unless
  // exactly four captions matched.
  objects.second.formulaGrid->getButtons(buttons);
  int ticked = 0;
  for (const ControlRef& button : buttons) {
    const std::string caption = ui.text(button);
    if (caption != "和值大小"_gbk && caption != "和值单双"_gbk && caption != "独胆定1码"_gbk &&
        caption != "二不同号"_gbk)
      continue;
    ::SendMessageW(ui.controlHandle(button), BM_CLICK, 0, 0);
    ++ticked;
  }
  // The concrete window type is needed for open, window and sendingActive.
  auto& groupSend = static_cast<GroupSendWindow&>(*objects.second.groupSend);
  groupSend.open();
  runFor(1000);
  const WindowId group = groupSend.window();
  const ControlRef list = ui.control(group, "选择列表框1"_gbk);
  // Waits up to 10 seconds for the list to show at least as many chats as were started.
  for (int waited = 0; ui.checkItemCount(list) < chats && waited < 10000; waited += 200) runFor(200);
  if (ticked != 4 || ui.checkItemCount(list) < chats) {
    std::fwprintf(stderr, L"%d formulas, %d chats listed\n", ticked, ui.checkItemCount(list));
    return 1;
  }
  for (int item = 1; item <= chats; ++item) ui.setCheckItemTicked(list, item, true);
  // Selects and focuses row 0 of the list view through LVM_SETITEMSTATE.
  LVITEMW selected{};
  selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  selected.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(ui.controlHandle(list), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
  const ControlRef picture = ui.control(group, "超级按钮_图片群发"_gbk);
  // Clicks the picture button only when its state equals --text, so it ends up checked unless
  // --text was given.
  if (ui.checked(picture) == text) ::SendMessageW(ui.controlHandle(picture), BM_CLICK, 0, 0);
  ::SendMessageW(ui.controlHandle(ui.control(group, "超级按钮_开始发送"_gbk)), BM_CLICK, 0, 0);
  if (!groupSend.sendingActive()) {
    std::fwprintf(stderr, L"the sending did not start\n");
    return 1;
  }

  std::wprintf(L"draw\theap busy\tours\tGDI\tUSER\tprivate\tlines\n");
  std::vector<Sample> samples;
  unsigned seed = 7;
  for (int draw = 0; draw < draws; ++draw) {
    // Serials go on from 41, after the 50 preloaded draws; the clock is set one second past the
    // schedule's next draw time, then the loop waits up to 10 seconds for the history to grow and
    // 300 ms more for the send.
    const int serial = 41 + draw;
    service.newestIssueReply = test::FakeDataService::ok(issueOf(serial));
    service.setNewestDraw(newestDrawText(serial, seed));
    clock.unix = objects.first.schedule->nextDrawTime() + 1;
    const std::size_t before = objects.first.drawHistory->size();
    for (int waited = 0; objects.first.drawHistory->size() == before && waited < 10000; waited += 100) runFor(100);
    if (objects.first.drawHistory->size() == before) {
      std::fwprintf(stderr, L"draw %d did not arrive\n", draw);
      return 1;
    }
    runFor(300);
    // What the fake service recorded is the benchmark's, not the program's.
    service.calls = {};
    service.posts = {};
    service.gets = {};
    Sample sample = sampleNow();
    const std::string message = composeMessage(*objects.first.plans, objects.first.broadcast->chosen(), "");
    // Lines are the newlines plus one.
    sample.messageLines = 1 + static_cast<long long>(std::count(message.begin(), message.end(), '\n'));
    samples.push_back(sample);
    std::wprintf(L"%d\t%lld\t%lld\t%lld\t%lld\t%lld\t%lld\n", draw, sample.heapBusy, sample.ours, sample.gdiObjects,
                 sample.userObjects, sample.privateBytes, sample.messageLines);
    std::fflush(stdout);
  }

  // Least-squares slope of one field against the draw index from kWarmUp on, (n·Σxy −
  // Σx·Σy)/(n·Σx² − (Σx)²); for example, values 100, 110, 120 at x = 20, 21, 22 give 10.
  const auto slope = [&samples](long long Sample::*field) {
    double n = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (std::size_t i = kWarmUp; i < samples.size(); ++i) {
      const double x = static_cast<double>(i), y = static_cast<double>(samples[i].*field);
      n += 1, sx += x, sxx += x * x, sy += y, sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
  };
  // At least 23 samples, so the fit has three or more points.
  if (samples.size() > kWarmUp + 2) {
    std::wprintf(
        L"after %d draws, a draw adds: %.0f heap bytes, %.0f bytes of ours, %.2f GDI, %.2f USER objects, "
        L"%.0f private bytes\n",
        kWarmUp, slope(&Sample::heapBusy), slope(&Sample::ours), slope(&Sample::gdiObjects),
        slope(&Sample::userObjects), slope(&Sample::privateBytes));
  }
  ui.destroyWindow(main);
  return 0;
}

}  // namespace
}  // namespace k3

int wmain(int argc, wchar_t** argv) { return k3::run(argc, argv); }
